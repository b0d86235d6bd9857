// Draw costs of the anaglyph renderer against the memory a draw cannot avoid touching.
#include "scene/Generators.h"
#include "scene/StereoRenderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace stelvane {
namespace {

using Clock = std::chrono::steady_clock;

Scene startScene() {
  RandomSource random;
  Scene s;
  CreateUnitSphere(s.SpherePoints, StereoRenderer::DefaultHeight);
  AddRandomData(s.DataPoints, random);
  return s;
}

// A draw's floor: clear both bitmaps, merge one into the other, copy the picture out.
void drawFloor(TBitmap& Red, TBitmap& Cyan, TBitmap& Picture) {
  const std::size_t n = std::size_t(Red.Width()) * Red.Height();
  TColor* red = Red.Data();
  TColor* cyan = Cyan.Data();
  for (std::size_t i = 0; i < n; ++i)
    red[i] = clWhite;
  for (std::size_t i = 0; i < n; ++i)
    cyan[i] = clWhite;
  for (std::size_t i = 0; i < n; ++i)
    red[i] &= cyan[i];
  std::memcpy(Picture.Data(), red, n * sizeof(TColor));
  benchmark::DoNotOptimize(Picture.Data());
}

void handOff(const StereoRenderer& Renderer, TBitmap& Picture) {
  const TBitmap& red = Renderer.RedBitmap();
  std::copy_n(red.Data(), std::size_t(red.Width()) * red.Height(), Picture.Data());
  benchmark::DoNotOptimize(Picture.Data());
}

double seconds(Clock::time_point From, Clock::time_point To) {
  return std::chrono::duration<double>(To - From).count();
}

// The start scene (sphere as lines, 100 random dots) drawn and handed off, timed against its floor
// in alternation, so that both see the same machine state.
void BM_StartSceneDrawVsFloor(benchmark::State& State) {
  const Scene scene = startScene();
  StereoRenderer renderer;
  const int w = StereoRenderer::DefaultWidth, h = StereoRenderer::DefaultHeight;
  TBitmap picture(w, h), red(w, h), cyan(w, h);
  const RenderSettings settings;
  double drawTime = 0, floorTime = 0;
  for (auto _ : State) {
    const auto t0 = Clock::now();
    drawFloor(red, cyan, picture);
    const auto t1 = Clock::now();
    renderer.Draw(scene, settings);
    handOff(renderer, picture);
    const auto t2 = Clock::now();
    floorTime += seconds(t0, t1);
    drawTime += seconds(t1, t2);
    State.SetIterationTime(seconds(t1, t2));
  }
  const double n = double(State.iterations());
  State.counters["draw_ms"] = drawTime / n * 1e3;
  State.counters["floor_ms"] = floorTime / n * 1e3;
  State.counters["draw/floor"] = drawTime / floorTime;
}
BENCHMARK(BM_StartSceneDrawVsFloor)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StartSceneFloor(benchmark::State& State) {
  const int w = StereoRenderer::DefaultWidth, h = StereoRenderer::DefaultHeight;
  TBitmap picture(w, h), red(w, h), cyan(w, h);
  for (auto _ : State)
    drawFloor(red, cyan, picture);
}
BENCHMARK(BM_StartSceneFloor)->Unit(benchmark::kMillisecond);

void BM_StartSceneDraw(benchmark::State& State) {
  const Scene scene = startScene();
  StereoRenderer renderer;
  TBitmap picture(StereoRenderer::DefaultWidth, StereoRenderer::DefaultHeight);
  for (auto _ : State) {
    renderer.Draw(scene, RenderSettings{});
    handOff(renderer, picture);
  }
}
BENCHMARK(BM_StartSceneDraw)->Unit(benchmark::kMillisecond);

// A million points of the random cube, drawn as dots (range 0) or as one polyline (range 1).
void BM_DrawMillionPoints(benchmark::State& State) {
  RandomSource random;
  PointSet points(1000000);
  for (ScenePoint& p : points)
    p = ScenePoint{0, double(random.Random(501) - 250), double(random.Random(501) - 250),
                   double(random.Random(501) - 250)};
  RenderSettings settings;
  settings.ConnectDots = State.range(0) == 1;
  StereoRenderer renderer;
  const PointSet none;
  for (auto _ : State)
    renderer.Draw(points, none, settings);
  State.counters["per_point"] = benchmark::Counter(
      double(points.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  State.SetLabel(settings.ConnectDots ? "lines" : "dots");
}
BENCHMARK(BM_DrawMillionPoints)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace stelvane
