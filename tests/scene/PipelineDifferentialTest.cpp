// The frame pipeline against the reference renderer it replaced: every picture, bit for bit, over
// random scenes, settings, picture sizes and thread counts, frame after frame on one renderer.
#include "ReferenceRenderer.h"
#include "scene/Animation.h"
#include "scene/StereoRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace stelvane {
namespace {

class RandomScenes {
public:
  explicit RandomScenes(std::uint64_t Seed) : random(Seed) {}

  // Mostly points near the picture, with pen-ups, and now and then the awkward ones: not finite,
  // far beyond 32-bit coordinates, at or beyond the eyes' depth.
  ScenePoint Point(double Spread, double Distance) {
    ScenePoint p{std::uint8_t(chance(0.15)), real(Spread), real(Spread), real(Spread)};
    if (chance(0.02)) {
      const double odd[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -1e300, 3e9, Distance, -Distance, 0.5, 1.5};
      (chance(0.5) ? p.X : chance(0.5) ? p.Y : p.Z) = odd[pick(std::size(odd))];
    }
    return p;
  }

  PointSet Points(std::size_t Count, double Spread, double Distance) {
    PointSet set(Count);
    for (ScenePoint& p : set)
      p = Point(Spread, Distance);
    return set;
  }

  RenderSettings Settings() {
    RenderSettings s;
    s.Tilt = int(pick(181)) - 90;
    s.EyeSpacing = chance(0.8) ? 100 : real(400);
    s.ScreenDistance = chance(0.7) ? 4000 : chance(0.5) ? real(3000) : 0;
    s.ConnectDots = chance(0.5);
    s.SphereDots = chance(0.5);
    s.Invert = chance(0.4);
    s.Zoom = chance(0.6) ? 1 : std::exp2(real(3));
    const TColor inks[] = {clRed, clCyan, RGB(0, 255, 0), RGB(255, 0, 255), RGB(0, 0, 255)};
    s.RedInk = chance(0.8) ? inks[pick(5)] : TColor(random() & 0xFFFFFFu);
    s.CyanInk = chance(0.8) ? inks[pick(5)] : TColor(random() & 0xFFFFFFu);
    return s;
  }

  bool chance(double P) { return std::uniform_real_distribution<double>(0, 1)(random) < P; }
  std::size_t pick(std::size_t N) { return std::size_t(random() % N); }
  double real(double Spread) { return std::uniform_real_distribution<double>(-Spread, Spread)(random); }

private:
  std::mt19937_64 random;
};

// Equal to the last bit, signed zeros included; a NaN matches any NaN, since which operand's payload an
// operation passes on is the compiler's choice.
bool sameBits(const PointSet& A, const PointSet& B) {
  auto same = [](double U, double V) {
    return (std::isnan(U) && std::isnan(V)) || std::memcmp(&U, &V, sizeof U) == 0;
  };
  for (std::size_t i = 0; i < A.size() && i < B.size(); ++i)
    if (A[i].PenUp != B[i].PenUp || !same(A[i].X, B[i].X) || !same(A[i].Y, B[i].Y) || !same(A[i].Z, B[i].Z))
      return false;
  return A.size() == B.size();
}

// Every pixel that differs between two consecutive pictures lies in one of the changed rectangles.
void expectChangesCovered(const TBitmap& Before, const StereoRenderer& R) {
  const TBitmap& after = R.Picture();
  std::vector<std::uint8_t> covered(std::size_t(after.Width()) * std::size_t(after.Height()));
  for (const TRect& r : R.ChangedRects())
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        covered[std::size_t(y) * std::size_t(after.Width()) + std::size_t(x)] = 1;
  for (int y = 0; y < after.Height(); ++y)
    for (int x = 0; x < after.Width(); ++x)
      if (Before.Pixel(x, y) != after.Pixel(x, y) && !covered[std::size_t(y) * std::size_t(after.Width()) + std::size_t(x)]) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") changed outside the changed rectangles";
        return;
      }
}

struct Shape {
  int Width, Height, Threads;
  std::size_t MaxPoints; // per set
  int Frames;
  std::size_t PointsPerThread = 8192;
};

// Frames alternate at random between a plain draw and an animation step, with new settings and now
// and then a new scene, so that carried pens, both pictures of the double buffer and palette
// changes all meet the reference.
void runAgainstReference(const Shape& S, std::uint64_t Seed) {
  RandomScenes random(Seed);
  ReferenceRenderer reference(S.Width, S.Height);
  StereoRenderer pipeline(S.Width, S.Height, S.Threads);
  pipeline.SetMinPointsPerThread(S.PointsPerThread);
  Scene scene, referenceScene;
  for (int frame = 0; frame < S.Frames; ++frame) {
    const RenderSettings settings = random.Settings();
    if (frame == 0 || random.chance(0.3)) {
      const double spread = random.chance(0.5) ? 300 : 3000;
      scene.DataPoints = random.Points(random.pick(S.MaxPoints + 1), spread, settings.ScreenDistance);
      scene.SpherePoints = random.Points(random.pick(S.MaxPoints + 1), spread, settings.ScreenDistance);
      referenceScene = scene;
    }
    const TBitmap before = pipeline.Picture();
    const bool step = random.chance(0.5);
    if (step) {
      TurnScene(referenceScene);
      pipeline.Step(scene, settings);
    } else {
      pipeline.Draw(scene, settings);
    }
    reference.Draw(referenceScene, settings);
    SCOPED_TRACE(testing::Message() << S.Width << "x" << S.Height << ", " << S.Threads << " threads, seed "
                                    << Seed << ", frame " << frame << (step ? " (step)" : ""));
    ASSERT_TRUE(sameBits(scene.DataPoints, referenceScene.DataPoints));
    ASSERT_TRUE(sameBits(scene.SpherePoints, referenceScene.SpherePoints));
    ASSERT_EQ(pipeline.Picture(), reference.RedBitmap());
    expectChangesCovered(before, pipeline);
  }
}

TEST(PipelineDifferentialTest, SmallScenesMatchTheReference) {
  const Shape shapes[] = {{1200, 800, 1, 300, 12},   {1200, 800, 2, 300, 12, 1}, {37, 23, 1, 40, 30},
                          {16, 8, 3, 40, 30, 1},      {1, 1, 1, 10, 10},          {0, 0, 2, 10, 5, 1},
                          {1200, 800, 4, 300, 12, 7}};
  for (const Shape& shape : shapes)
    for (std::uint64_t seed = 1; seed <= 6; ++seed)
      runAgainstReference(shape, seed * 7919 + std::uint64_t(shape.Width));
}

// Enough points that every thread gets a part, so that polylines and pens cross part boundaries.
TEST(PipelineDifferentialTest, ScenesSplitOverThreadsMatchTheReference) {
  const Shape shapes[] = {{1200, 800, 2, 60000, 6}, {1200, 800, 3, 60000, 6}, {301, 199, 4, 60000, 6}};
  for (const Shape& shape : shapes)
    for (std::uint64_t seed = 1; seed <= 2; ++seed)
      runAgainstReference(shape, seed * 104729 + std::uint64_t(shape.Threads));
}

TEST(PipelineDifferentialTest, PictureIsTheSameForEveryThreadCount) {
  RandomScenes random(42);
  Scene scene;
  RenderSettings settings;
  settings.ConnectDots = true;
  scene.DataPoints = random.Points(100000, 300, 4000);
  scene.SpherePoints = random.Points(30000, 300, 4000);
  StereoRenderer one(1200, 800, 1);
  one.Draw(scene, settings);
  for (int threads : {2, 3, 5}) {
    StereoRenderer many(1200, 800, threads);
    many.Draw(scene, settings);
    EXPECT_EQ(many.Picture(), one.Picture()) << threads;
  }
}

TEST(PipelineDifferentialTest, PixelTopGoesIntoEveryPixelAndNothingElseChanges) {
  RandomScenes random(5);
  Scene scene;
  scene.DataPoints = random.Points(500, 300, 4000);
  for (bool invert : {false, true}) {
    RenderSettings settings;
    settings.Invert = invert;
    StereoRenderer plain, opaque(1200, 800, 0, StereoRenderer::OpaqueTop);
    plain.Draw(scene, settings);
    opaque.Draw(scene, settings);
    TBitmap expected = plain.Picture();
    for (int i = 0; i < expected.Width() * expected.Height(); ++i)
      expected.Data()[i] |= StereoRenderer::OpaqueTop;
    EXPECT_EQ(opaque.Picture(), expected);
  }
}

} // namespace
} // namespace stelvane
