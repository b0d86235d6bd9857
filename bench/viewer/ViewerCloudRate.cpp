// The real viewer window with the generated tile (see BenchTile.h) opened through Open: the
// time the open takes, the memory the window holds a point, the pictures it shows a second while
// the cloud turns, and how long after the turn stops the picture is the full one. Run it on an
// X server (QT_QPA_PLATFORM=xcb) to measure the window as a person sees it.
#include "BenchTile.h"
#include "RunUntil.h"
#include "app/OpenController.h"
#include "app/StelvaneMain.h"
#include "scene/StereoRenderer.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <fstream>

namespace stelvane {
namespace {

// Pictures shown a second while Move(tick) runs at the display's 60 frames a second for 4 s.
template <typename Move> double handRate(TForm1& Form, Move&& Step) {
  QTimer hand;
  int tick = 0;
  QObject::connect(&hand, &QTimer::timeout, [&] { Step(tick++); });
  hand.setTimerType(Qt::PreciseTimer);
  hand.start(16);
  const long draws = Form.Profile().Draws;
  const double seconds = bench::RunUntil([] { return false; }, 4);
  hand.stop();
  return double(Form.Profile().Draws - draws) / seconds;
}

void ViewerCloudRate(benchmark::State& State) {
  const std::string file = bench::TileFile(bench::TilePoints());
  for (auto _ : State) {
    TForm1 form;
    form.show();
    form.CheckBox1->setChecked(false);
    const std::uint64_t before = bench::ResidentBytes();
    form.Opening->Open(QString::fromStdString(file));
    const double open = bench::RunUntil([&] { return form.Points.Cloud != nullptr; }, 120);
    const double points = form.Points.Cloud ? double(form.Points.Cloud->Size()) : 1;
    State.counters["open_s"] = open;
    State.counters["bytes_per_point"] = double(bench::ResidentBytes() - before) / points;

    form.CheckBox1->setChecked(true); // turning
    bench::RunUntil([] { return false; }, 1); // the draw speed settles
    const long drawsBefore = form.Profile().Draws;
    const long paintsBefore = form.Image1->PaintCount();
    const double turning = bench::RunUntil([] { return false; }, 4);
    State.counters["turning_frames_per_s"] = double(form.Profile().Draws - drawsBefore) / turning;
    State.counters["turning_paints_per_s"] = double(form.Image1->PaintCount() - paintsBefore) / turning;

    form.CheckBox1->setChecked(false); // stops: the picture refines to the full one
    State.counters["full_picture_after_stop_s"] = bench::RunUntil([&] { return form.Renderer->Complete(); }, 30);

    // A hand drags the picture with the right button, then turns the wheel, every frame.
    State.counters["pan_frames_per_s"] = handRate(form, [&](int Tick) {
      const QPointF at(600 + Tick * 3, 400 + Tick * 2);
      QMouseEvent move(Tick == 0 ? QEvent::MouseButtonPress : QEvent::MouseMove, at,
                       form.Image1->mapToGlobal(at), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
      QApplication::sendEvent(form.Image1, &move);
    });
    const QPointF end(600, 400);
    QMouseEvent release(QEvent::MouseButtonRelease, end, form.Image1->mapToGlobal(end), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form.Image1, &release);
    State.counters["full_picture_after_pan_s"] = bench::RunUntil([&] { return form.Renderer->Complete(); }, 30);
    State.counters["wheel_frames_per_s"] = handRate(form, [&](int Tick) {
      const QPointF at(300, 200);
      QWheelEvent wheel(at, form.Image1->mapToGlobal(at), QPoint(), QPoint(0, Tick % 8 < 4 ? 30 : -30),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(form.Image1, &wheel);
    });
    State.counters["full_picture_after_wheel_s"] = bench::RunUntil([&] { return form.Renderer->Complete(); }, 30);
  }
}
BENCHMARK(ViewerCloudRate)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace stelvane
