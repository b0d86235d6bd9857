// Large opened clouds: a generated LAS tile (point format 0, a terrain scanned in lines at 1 cm)
// opened, then drawn in full, as the moving view's sample, and refined from that sample to the
// full picture. The tile has STELVANE_BENCH_CLOUD_POINTS points (default 100 million, a 2 GB
// file written once into the system's temporary folder).
#include "BenchTile.h"
#include "formats/OpenPointCloud.h"
#include "scene/StereoRenderer.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace stelvane {
namespace {

// The opened tile, kept for the draw benchmarks.
std::shared_ptr<const CloudPoints>& openedTile() {
  static std::shared_ptr<const CloudPoints> cloud;
  if (!cloud)
    cloud = std::make_shared<const CloudPoints>(OpenCloud(bench::TileFile(bench::TilePoints()), StereoRenderer::DefaultHeight));
  return cloud;
}

// Opening from a warm file cache, and what the cloud holds in memory a point.
void BM_OpenTile(benchmark::State& State) {
  const std::string file = bench::TileFile(bench::TilePoints());
  { std::ifstream warm(file, std::ios::binary); std::string chunk(1 << 20, '\0'); while (warm.read(chunk.data(), 1 << 20)) {} }
  openedTile().reset();
  double perPoint = 0;
  for (auto _ : State) {
    const std::uint64_t before = bench::ResidentBytes();
    const CloudPoints cloud = OpenCloud(file, StereoRenderer::DefaultHeight);
    perPoint = double(bench::ResidentBytes() - before) / double(cloud.Size());
    State.counters["stored_bytes_per_point"] = double(cloud.BytesPerPoint());
    benchmark::DoNotOptimize(&cloud);
  }
  State.counters["resident_bytes_per_point"] = perPoint;
  State.counters["points"] = double(bench::TilePoints());
}
BENCHMARK(BM_OpenTile)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

Scene tileScene() {
  Scene s;
  s.SetCloud(openedTile());
  return s;
}

// Every point of the tile, as at rest; range: threads.
void BM_TileFullDraw(benchmark::State& State) {
  Scene s = tileScene();
  StereoRenderer renderer(StereoRenderer::DefaultWidth, StereoRenderer::DefaultHeight, int(State.range(0)));
  for (auto _ : State)
    renderer.Draw(s, RenderSettings{});
  State.counters["ns_per_point"] =
      benchmark::Counter(double(s.Cloud->Size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TileFullDraw)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same in the colour of the points' classes, which takes the depth-key path.
void BM_TileFullColourDraw(benchmark::State& State) {
  Scene s = tileScene();
  StereoRenderer renderer(StereoRenderer::DefaultWidth, StereoRenderer::DefaultHeight, int(State.range(0)));
  RenderSettings settings;
  settings.Colour = ColourMode::Class;
  for (auto _ : State)
    renderer.Draw(s, settings);
  State.counters["ns_per_point"] = benchmark::Counter(
      double(s.Cloud->Size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TileFullColourDraw)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first 10 million points' worth of the tile (an even sample of it), in full; range: threads.
void BM_TenMillionFullDraw(benchmark::State& State) {
  CloudCount count;
  static const auto cloud = std::make_shared<const CloudPoints>(
      OpenCloud(bench::TileFile(bench::TilePoints()), StereoRenderer::DefaultHeight, OpenLimits{10000000}, count));
  Scene s;
  s.SetCloud(cloud);
  StereoRenderer renderer(StereoRenderer::DefaultWidth, StereoRenderer::DefaultHeight, int(State.range(0)));
  for (auto _ : State)
    renderer.Step(s, RenderSettings{});
  State.counters["points"] = double(cloud->Size());
  State.counters["fps"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TenMillionFullDraw)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A moving frame: an animation step drawing a sample of range(0) points of the tile.
void BM_TileMovingFrame(benchmark::State& State) {
  Scene s = tileScene();
  StereoRenderer renderer;
  for (auto _ : State)
    renderer.Step(s, RenderSettings{}, std::size_t(State.range(0)));
  State.counters["fps"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TileMovingFrame)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The moving frame in colour on a full-HD screen: an animation step of a sample of range(0)
// points of the tile drawn at 1920 x 1080, in the colours of the points' classes, on 2 threads.
void BM_TileMovingColourFrame(benchmark::State& State) {
  Scene s = tileScene();
  StereoRenderer renderer(1920, 1080, 2);
  RenderSettings settings;
  settings.Colour = ColourMode::Class;
  for (auto _ : State)
    renderer.Step(s, settings, std::size_t(State.range(0)));
  State.counters["fps"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TileMovingColourFrame)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The view stops: from the moving frame's sample to the exact full picture, a frame's worth of
// range(0) points at a time, as the window's timer refines it.
void BM_TileRefineToFull(benchmark::State& State) {
  Scene s = tileScene();
  StereoRenderer renderer;
  const auto points = std::size_t(State.range(0));
  int frames = 0;
  for (auto _ : State) {
    renderer.Draw(s, RenderSettings{}, points);
    frames = 0;
    while (!renderer.Refine(s, points))
      ++frames;
  }
  State.counters["frames"] = double(frames + 1);
}
BENCHMARK(BM_TileRefineToFull)->Arg(2000000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace
} // namespace stelvane
