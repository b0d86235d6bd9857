// Inspecting the generated tile (see BenchTile.h): the full draw in inks and in the colours of
// the classes with no points hidden, with a class hidden and with a height range (per point
// tests in the draw), and a pick at the picture's centre, which searches the boxes of the cloud's
// runs, made with the cloud.
#include "BenchTile.h"
#include "formats/OpenPointCloud.h"
#include "scene/StereoRenderer.h"
#if __has_include("scene/ScenePicker.h")
#include "common/ThreadPool.h"
#include "scene/ScenePicker.h"
#define STELVANE_BENCH_PICKING 1
#endif

#include <benchmark/benchmark.h>

#include <memory>

namespace stelvane {
namespace {

const std::shared_ptr<const CloudPoints>& tile() {
  static const auto cloud = std::make_shared<const CloudPoints>(
      OpenCloud(bench::TileFile(bench::TilePoints()), StereoRenderer::DefaultHeight));
  return cloud;
}

// Range 0: 0 inks, 1 class colours; range 1: 0 every point, 1 vegetation (class 3) hidden,
// 2 heights from 30 to 40 m of the tile's 15 to 45 m, 3 both.
void BM_TileDrawShown(benchmark::State& State) {
  Scene s;
  s.SetCloud(tile());
  RenderSettings settings;
  settings.Colour = State.range(0) ? ColourMode::Class : ColourMode::Inks;
#ifdef STELVANE_BENCH_PICKING
  if (State.range(1) & 1)
    settings.Filter.Hidden[3] = true;
  if (State.range(1) & 2)
    settings.Filter.Lowest = 30, settings.Filter.Highest = 40;
#else
  if (State.range(1) != 0) {
    State.SkipWithError("no filters before picking");
    return;
  }
#endif
  StereoRenderer renderer(StereoRenderer::DefaultWidth, StereoRenderer::DefaultHeight, 2);
  for (auto _ : State)
    renderer.Draw(s, settings);
  State.counters["ns_per_point"] = benchmark::Counter(
      double(s.Cloud->Size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TileDrawShown)
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#ifdef STELVANE_BENCH_PICKING
// A pick at the centre of the first view.
void BM_TilePick(benchmark::State& State) {
  Scene s;
  s.SetCloud(tile());
  ThreadPool threads(StereoRenderer::DefaultThreads());
  ScenePicker picker;
  std::size_t found = 0;
  for (auto _ : State) {
    found += picker
                 .Pick(s, RenderSettings{}, StereoRenderer::DefaultWidth, StereoRenderer::DefaultHeight, 600,
                       400, &threads)
                 .has_value();
  }
  State.counters["found"] = double(found) / double(State.iterations());
}
BENCHMARK(BM_TilePick)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace
} // namespace stelvane
