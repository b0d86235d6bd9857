// How many animation steps per second the real viewer window manages with the start scene, and
// where the time of each draw goes: renderer, hand-off to the image view, painting of the view.
#include "app/StelvaneMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace stelvane {
namespace {

double micros(std::chrono::nanoseconds Time, long Count) {
  return Count > 0 ? std::chrono::duration<double, std::micro>(Time).count() / double(Count) : 0.0;
}

void ViewerDrawRate(benchmark::State& State) {
  const int seconds = int(State.range(0));
  TForm1 form;
  form.show();
  form.Button4->click(); // unit sphere
  form.Button2->click(); // random data
  for (auto _ : State) {
    const TForm1::DrawProfile before = form.Profile();
    const auto paintBefore = form.Image1->PaintTime();
    const long paintsBefore = form.Image1->PaintCount();
    const auto start = std::chrono::steady_clock::now();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const long draws = form.Profile().Draws - before.Draws;
    const long paints = form.Image1->PaintCount() - paintsBefore;
    const double render = micros(form.Profile().Render - before.Render, draws);
    const double handOff = micros(form.Profile().HandOff - before.HandOff, draws);
    const double paint = micros(form.Image1->PaintTime() - paintBefore, paints);
    const double perDraw = 1e6 / (double(draws) / elapsed);
    State.counters["draws_per_s"] = double(draws) / elapsed;
    State.counters["paints_per_s"] = double(paints) / elapsed;
    State.counters["render_us"] = render;
    State.counters["handoff_us"] = handOff;
    State.counters["paint_us"] = paint;
    State.counters["render_share"] = render / perDraw;
    State.counters["handoff_share"] = handOff / perDraw;
    State.counters["paint_share"] = paint * double(paints) / double(draws) / perDraw;
  }
}
BENCHMARK(ViewerDrawRate)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace stelvane

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
