// The real viewer window turning the start scene (unit sphere and random data), offscreen: how
// many animation steps it takes a second, what one frame costs (draw, hand-off to the image view,
// paint of the view), and the share of one core the process uses meanwhile.
#include "app/StelvaneMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <sys/resource.h>

namespace stelvane {
namespace {

double micros(std::chrono::nanoseconds Time, long Count) {
  return Count > 0 ? std::chrono::duration<double, std::micro>(Time).count() / double(Count) : 0.0;
}

// User plus system time of the whole process so far.
double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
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
    const double cpuBefore = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = cpuSeconds() - cpuBefore;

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
    State.counters["frame_us"] = render + handOff + paint;
    State.counters["render_share"] = render / perDraw;
    State.counters["handoff_share"] = handOff / perDraw;
    State.counters["paint_share"] = paint * double(paints) / double(draws) / perDraw;
    // Of one core, for the whole process: the goal is below 0.10 while the scene turns.
    State.counters["cpu_share"] = cpu / elapsed;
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
