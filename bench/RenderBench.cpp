// The frame pipeline beside the renderer it replaced (the reference), in one run: draws of the
// start scene and of a million points as dots and as lines, whole animation steps, thread scaling
// and the memory a frame needs. Pipeline variants: 0 the reference, N > 0 the pipeline on N threads.
#include "BenchScenes.h"
#include "ReferenceRenderer.h"
#include "scene/Animation.h"
#include "scene/StereoRenderer.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <string>

namespace stelvane {
namespace {

// Either renderer behind one face: Threads 0 is the reference.
class AnyRenderer {
public:
  explicit AnyRenderer(int Threads) {
    if (Threads == 0)
      reference = std::make_unique<ReferenceRenderer>();
    else
      pipeline = std::make_unique<StereoRenderer>(StereoRenderer::DefaultWidth, StereoRenderer::DefaultHeight,
                                                  Threads);
  }
  void Draw(const Scene& S, const RenderSettings& Settings) {
    if (reference)
      reference->Draw(S, Settings);
    else
      pipeline->Draw(S, Settings);
  }
  // The viewer's tick: the turn, then the draw.
  void Step(Scene& S, const RenderSettings& Settings) {
    if (reference) {
      TurnScene(S);
      reference->Draw(S, Settings);
    } else {
      pipeline->Step(S, Settings);
    }
  }
  const TBitmap& Picture() const { return reference ? reference->RedBitmap() : pipeline->Picture(); }

private:
  std::unique_ptr<ReferenceRenderer> reference;
  std::unique_ptr<StereoRenderer> pipeline;
};

std::string label(int Threads) {
  return Threads == 0 ? "reference"
                      : "pipeline, " + std::to_string(Threads) + " thread" + (Threads > 1 ? "s" : "");
}

void perPoint(benchmark::State& State, std::size_t Points) {
  State.counters["ns_per_point"] = benchmark::Counter(
      double(Points), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The reference also hands a copy of its picture to the view; the pipeline's view shows its picture.
void handOff(const AnyRenderer& R, int Threads, TBitmap& Copy) {
  if (Threads == 0) {
    std::copy_n(R.Picture().Data(), std::size_t(Copy.Width()) * std::size_t(Copy.Height()), Copy.Data());
    benchmark::DoNotOptimize(Copy.Data());
  }
}

void BM_StartSceneStep(benchmark::State& State) {
  const int threads = int(State.range(0));
  Scene scene = bench::StartScene();
  AnyRenderer renderer(threads);
  TBitmap copy(StereoRenderer::DefaultWidth, StereoRenderer::DefaultHeight);
  for (auto _ : State) {
    renderer.Step(scene, RenderSettings{});
    handOff(renderer, threads, copy);
  }
  State.SetLabel(label(threads) + ", with the hand-off");
}
BENCHMARK(BM_StartSceneStep)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// A million points: as dots (range 1 = 0), as one polyline (1), or whole animation steps of dots (2).
void BM_MillionPoints(benchmark::State& State) {
  const int threads = int(State.range(0)), kind = int(State.range(1));
  Scene scene = bench::RandomCube(1000000, 250);
  RenderSettings settings;
  settings.ConnectDots = kind == 1;
  AnyRenderer renderer(threads);
  for (auto _ : State)
    if (kind == 2)
      renderer.Step(scene, settings);
    else
      renderer.Draw(scene, settings);
  perPoint(State, scene.DataPoints.size());
  State.SetLabel(std::string(kind == 0   ? "dots"
                             : kind == 1 ? "lines"
                                         : "step (turn + draw dots)") +
                 ", " + label(threads));
}
BENCHMARK(BM_MillionPoints)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Heap a renderer holds for its pictures, whatever the number of points: all of it per frame.
void BM_FrameMemory(benchmark::State& State) {
  const int threads = int(State.range(0));
  std::size_t held = 0;
  for (auto _ : State) {
    const std::size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
    AnyRenderer renderer(threads);
    held = mallinfo2().uordblks + mallinfo2().hblkhd - before;
    benchmark::DoNotOptimize(&renderer);
  }
  // The reference's view also kept a copy of the picture.
  if (threads == 0)
    held += std::size_t(StereoRenderer::DefaultWidth) * StereoRenderer::DefaultHeight * sizeof(TColor);
  State.counters["frame_MB"] = double(held) / 1e6;
  State.counters["bytes_per_point"] = double(sizeof(ScenePoint));
  State.SetLabel(label(threads));
}
BENCHMARK(BM_FrameMemory)->Arg(0)->Arg(1)->Arg(2)->Iterations(3);

} // namespace
} // namespace stelvane
