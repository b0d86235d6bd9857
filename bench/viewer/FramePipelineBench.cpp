// Frames in a real image view (offscreen), today's pipeline beside the one it replaced, in one run:
// the draw, the hand-off to the view and the view's paint of what changed. The old pipeline is the
// reference renderer with a copy of every picture handed to the view and the view repainted whole.
// Scenes: the start scene turning, and ten million points standing and turning, the latter beside
// the memory floor of reading and writing every stored point once.
#include "BenchScenes.h"
#include "ReferenceRenderer.h"
#include "app/ImageView.h"
#include "common/ThreadPool.h"
#include "scene/Animation.h"
#include "scene/StereoRenderer.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace stelvane {
namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point From, Clock::time_point To) {
  return std::chrono::duration<double>(To - From).count();
}

// One frame after another in a shown view, timing the draw, the hand-off and the paint.
class WindowFrames {
public:
  explicit WindowFrames(bool Old) : old(Old) {
    view.resize(StereoRenderer::DefaultWidth, StereoRenderer::DefaultHeight);
    view.show();
    if (Old)
      reference = std::make_unique<ReferenceRenderer>();
    else
      pipeline = std::make_unique<StereoRenderer>(StereoRenderer::DefaultWidth, StereoRenderer::DefaultHeight,
                                                  0, StereoRenderer::OpaqueTop);
    QApplication::processEvents();
  }

  void Frame(Scene& S, bool Turn) {
    const auto start = Clock::now();
    if (old) {
      if (Turn)
        TurnScene(S);
      reference->Draw(S, RenderSettings{});
    } else if (Turn) {
      pipeline->Step(S, RenderSettings{});
    } else {
      pipeline->Draw(S, RenderSettings{});
    }
    const auto drawn = Clock::now();
    if (old)
      view.SetPicture(reference->RedBitmap());
    else
      view.ShowFrame(pipeline->Picture(), pipeline->ChangedRects());
    const auto handed = Clock::now();
    QApplication::processEvents(); // paints what the hand-off asked for
    const auto painted = Clock::now();
    draw += seconds(start, drawn);
    handOff += seconds(drawn, handed);
    paint += seconds(handed, painted);
    ++frames;
  }

  void Report(benchmark::State& State) const {
    State.counters["draw_us"] = draw / double(frames) * 1e6;
    State.counters["handoff_us"] = handOff / double(frames) * 1e6;
    State.counters["paint_us"] = paint / double(frames) * 1e6;
    State.counters["frame_us"] = (draw + handOff + paint) / double(frames) * 1e6;
    State.counters["frames_per_s"] = double(frames) / (draw + handOff + paint);
  }

  double FrameSeconds() const { return (draw + handOff + paint) / double(frames); }

private:
  bool old;
  ImageView view;
  std::unique_ptr<ReferenceRenderer> reference;
  std::unique_ptr<StereoRenderer> pipeline;
  double draw = 0, handOff = 0, paint = 0;
  long frames = 0;
};

const char* pipelineName(bool Old) {
  return Old ? "old pipeline" : "new pipeline";
}

// Range 0: 1 for the old pipeline.
void BM_WindowStartSceneFrame(benchmark::State& State) {
  const bool old = State.range(0) == 1;
  Scene scene = bench::StartScene();
  WindowFrames window(old);
  for (auto _ : State) {
    const auto start = Clock::now();
    window.Frame(scene, true);
    State.SetIterationTime(seconds(start, Clock::now()));
  }
  window.Report(State);
  State.SetLabel(std::string("start scene turning, ") + pipelineName(old));
}
BENCHMARK(BM_WindowStartSceneFrame)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Every stored point read and written once, on every core: what bounds a turning cloud.
void turnFloor(ThreadPool& Pool, Scene& S) {
  const TurnAngle a = AnimationStepAngle();
  auto part = [&](int Part) {
    PointSet& points = S.DataPoints;
    const std::size_t begin = points.size() * std::size_t(Part) / std::size_t(Pool.Size());
    const std::size_t end = points.size() * std::size_t(Part + 1) / std::size_t(Pool.Size());
    for (std::size_t i = begin; i < end; ++i)
      TurnPoint(points[i], a.Sin, a.Cos);
  };
  Pool.Run(Pool.Size(), part);
}

// Ten million dots in the window. Range 0: 1 for the old pipeline; range 1: 1 while turning.
void BM_WindowTenMillion(benchmark::State& State) {
  const bool old = State.range(0) == 1, turning = State.range(1) == 1;
  static Scene scene = bench::RandomCube(10000000, 400);
  WindowFrames window(old);
  ThreadPool pool(StereoRenderer::DefaultThreads());
  double floor = 0;
  for (auto _ : State) {
    const auto start = Clock::now();
    window.Frame(scene, turning);
    const auto end = Clock::now();
    State.SetIterationTime(seconds(start, end));
    if (turning) {
      turnFloor(pool, scene);
      floor += seconds(end, Clock::now());
    }
  }
  window.Report(State);
  if (turning) {
    State.counters["floor_ms"] = floor / double(State.iterations()) * 1e3;
    State.counters["frame/floor"] = window.FrameSeconds() / (floor / double(State.iterations()));
  }
  State.SetLabel(std::string(turning ? "turning, " : "standing, ") + pipelineName(old));
}
BENCHMARK(BM_WindowTenMillion)
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->Iterations(12)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace stelvane
