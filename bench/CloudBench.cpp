// Large opened clouds: a generated LAS tile (point format 0, a terrain scanned in lines at 1 cm)
// opened, then drawn in full, as the moving view's sample, and refined from that sample to the
// full picture, and zoomed 8x into a corner, where a sample of the blocks in view is set against
// one spread over the whole cloud. The tile has STELVANE_BENCH_CLOUD_POINTS points (default 100
// million, a 2 GB file written once into the system's temporary folder).
#include "BenchTile.h"
#include "common/ThreadPool.h"
#include "formats/OpenPointCloud.h"
#include "scene/CloudCamera.h"
#include "scene/CloudOrder.h"
#include "scene/RunsInView.h"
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
    cloud = std::make_shared<const CloudPoints>(
        OpenCloud(bench::TileFile(bench::TilePoints()), StereoRenderer::DefaultHeight));
  return cloud;
}

// Opening from a warm file cache, and what the cloud holds in memory a point.
void BM_OpenTile(benchmark::State& State) {
  const std::string file = bench::TileFile(bench::TilePoints());
  {
    std::ifstream warm(file, std::ios::binary);
    std::string chunk(1 << 20, '\0');
    while (warm.read(chunk.data(), 1 << 20)) {
    }
  }
  openedTile().reset();
  double perPoint = 0;
  for (auto _ : State) {
    const std::uint64_t before = bench::ResidentBytes();
    const CloudPoints cloud = OpenCloud(file, StereoRenderer::DefaultHeight);
    perPoint = double(bench::ResidentBytes() - before) / double(cloud.Size());
    State.counters["stored_bytes_per_point"] = double(cloud.BytesPerPoint());
    State.counters["run_bytes_per_point"] = double(cloud.Runs().Bytes()) / double(cloud.Size());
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
  State.counters["ns_per_point"] = benchmark::Counter(
      double(s.Cloud->Size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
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
  static const auto cloud = std::make_shared<const CloudPoints>(OpenCloud(
      bench::TileFile(bench::TilePoints()), StereoRenderer::DefaultHeight, OpenLimits{10000000}, count));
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
BENCHMARK(BM_TileMovingFrame)
    ->Arg(1000000)
    ->Arg(2000000)
    ->Arg(4000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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

// Making the cloud's runs with their boxes and colour scales, on every core, as an open does.
void BM_TileRuns(benchmark::State& State) {
  const CloudPoints& cloud = *openedTile();
  ThreadPool threads(StereoRenderer::DefaultThreads());
  for (auto _ : State)
    benchmark::DoNotOptimize(CloudRuns(cloud, &threads));
}
BENCHMARK(BM_TileRuns)->Unit(benchmark::kMillisecond)->UseRealTime();

// The tile seen from the top, zoomed 8x into its south-west corner: the picture shows about a
// fortieth of it.
Scene cornerScene() {
  Scene s = tileScene();
  const CloudPoints& cloud = *s.Cloud;
  s.Camera.Turn = AnglesOf(StandardView::Top).Turn;
  s.Camera.PivotOn(cloud.PlaceFilePoint(500000 + 2000.0 / 16, 4000000 + 2000.0 / 16, 30));
  s.Camera.Zoom = 8;
  return s;
}
RenderSettings topSettings() {
  RenderSettings settings;
  settings.Tilt = AnglesOf(StandardView::Top).Tilt;
  return settings;
}

// How many points of a sample of Budget land in the picture: of the whole cloud's blocks, or of
// those chosen for the view.
std::size_t pointsInPicture(const Scene& S, const RenderSettings& Settings, std::size_t Budget, bool InView) {
  const CloudProjection projection(S.Camera, Settings, StereoRenderer::DefaultWidth,
                                   StereoRenderer::DefaultHeight);
  std::vector<std::uint32_t> chosen;
  const bool all = ChooseRunsInView(S.Cloud->Runs(), projection, StereoRenderer::DefaultWidth,
                                    StereoRenderer::DefaultHeight, 1, chosen);
  const CloudOrder order(*S.Cloud, false, InView && !all ? &chosen : nullptr);
  std::size_t landed = 0;
  for (std::uint64_t position = 0, end = order.PositionsFor(Budget); position < end; ++position) {
    std::size_t begin = 0, last = 0;
    if (!order.Unit(position, begin, last))
      continue;
    for (std::size_t i = begin; i < last; ++i) {
      StereoPixel p;
      const auto inside = [](int V, int Size) { return V >= 0 && V < Size; };
      landed += projection.Project(S.Cloud->At(i), p) && inside(p.Row, StereoRenderer::DefaultHeight) &&
                (inside(p.RedColumn, StereoRenderer::DefaultWidth) ||
                 inside(p.CyanColumn, StereoRenderer::DefaultWidth));
    }
  }
  return landed;
}

// A moving frame of the corner view with a sample of range(1) points: range(0) 0 spreads it over
// the whole cloud, as before, 1 over the blocks in view. Counters: the sample's points that land
// in the picture, and what the frame's choice of blocks costs.
void BM_TileCornerMovingFrame(benchmark::State& State) {
  const Scene s = cornerScene();
  const RenderSettings settings = topSettings();
  const bool inView = State.range(0) != 0;
  const auto budget = std::size_t(State.range(1));
  StereoRenderer renderer;
  renderer.SetSampleInView(inView);
  for (auto _ : State)
    renderer.Draw(s, settings, budget);
  State.counters["points_in_picture"] = double(pointsInPicture(s, settings, budget, inView));
  State.counters["points_drawn"] = double(renderer.CloudPointsDrawn());
  State.counters["fps"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TileCornerMovingFrame)
    ->ArgsProduct({{0, 1}, {1000000, 2000000, 4000000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The choice itself of the blocks a view may show: range(0) 1 the corner view, 0 the whole tile
// in the picture (the first view from the top).
void BM_TileRunChoice(benchmark::State& State) {
  Scene s = State.range(0) ? cornerScene() : tileScene();
  if (!State.range(0))
    s.Camera.Turn = AnglesOf(StandardView::Top).Turn;
  const CloudProjection projection(s.Camera, topSettings(), StereoRenderer::DefaultWidth,
                                   StereoRenderer::DefaultHeight);
  std::vector<std::uint32_t> chosen;
  bool all = false;
  for (auto _ : State)
    all = ChooseRunsInView(s.Cloud->Runs(), projection, StereoRenderer::DefaultWidth,
                           StereoRenderer::DefaultHeight, 4, chosen);
  State.counters["blocks_chosen"] = double(all ? s.Cloud->Runs().Blocks().size() : chosen.size());
  State.counters["blocks"] = double(s.Cloud->Runs().Blocks().size());
}
BENCHMARK(BM_TileRunChoice)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The corner view stops: from the moving frame's sample to the exact full picture, a frame's
// worth of range(1) points at a time; range(0) as in the moving frame.
void BM_TileCornerRefineToFull(benchmark::State& State) {
  const Scene s = cornerScene();
  const RenderSettings settings = topSettings();
  StereoRenderer renderer;
  renderer.SetSampleInView(State.range(0) != 0);
  const auto points = std::size_t(State.range(1));
  int frames = 0;
  for (auto _ : State) {
    renderer.Draw(s, settings, points);
    frames = 0;
    while (!renderer.Refine(s, points))
      ++frames;
  }
  State.counters["frames"] = double(frames + 1);
}
BENCHMARK(BM_TileCornerRefineToFull)
    ->ArgsProduct({{0, 1}, {2000000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

} // namespace
} // namespace stelvane
