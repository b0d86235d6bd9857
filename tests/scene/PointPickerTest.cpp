// Picking the drawn point under the cursor: the nearest ring of pixels, then the nearest in depth,
// against a worked projection; the boxes of the index never lose a point a full search finds;
// and the renderer's view places a point midway between the dots it draws.
#include "scene/PointPicker.h"
#include "common/ThreadPool.h"
#include "scene/CloudBuilder.h"
#include "scene/DrawnPickView.h"
#include "scene/StereoRenderer.h"

#include <gtest/gtest.h>

#include <random>

namespace stelvane {
namespace {

// Seen from straight above: a point lands at column X and row Y, and Z is its nearness.
class TopView : public PickView {
public:
  bool Place(double X, double Y, double Z, PickPlace& Out) const noexcept override {
    Out = {X, Y, Z};
    return Y > -1000; // points far up have no place
  }
};

ScenePoint point(double X, double Y, double Z, std::uint8_t Class = 2) {
  ScenePoint p(0, X, Y, Z);
  p.Has = paIntensity | paClass;
  p.Class = Class;
  return p;
}

std::optional<std::size_t> pickIn(const PointSet& Points, double Column, double Row,
                                  const PointFilter& Filter = {}) {
  const CloudPoints cloud = CloudOfPoints(Points);
  const auto picked = PickPoint(cloud, CloudRuns(cloud), CloudFilter(cloud, Filter), TopView{}, Column, Row);
  return picked ? std::optional<std::size_t>(picked->Index) : std::nullopt;
}

TEST(PointPickerTest, NearestRingThenNearestInDepthWins) {
  struct Case {
    const char* What;
    PointSet Points;
    double Column, Row;
    std::optional<std::size_t> Picked;
  };
  const Case cases[] = {
      {"background", {point(100, 100, 0)}, 300, 300, std::nullopt},
      {"just beyond the radius", {point(100, 100, 0)}, 105.1, 100, std::nullopt},
      {"on the radius", {point(100, 100, 0)}, 103, 104, 0},
      {"the nearer in depth on one pixel",
       {point(50, 50, -3), point(50, 50, 7), point(50, 50, 1)},
       50,
       50,
       1},
      {"a nearer ring before depth", {point(50, 53, 9), point(50, 51, -9)}, 50, 50, 1},
      {"depth within one ring", {point(50, 50.5, -9), point(50.8, 50, 9)}, 50, 50, 1},
      {"the later of equals", {point(20, 20, 0), point(20, 20, 0)}, 20, 20, 1},
      {"no place, no pick", {point(0, -2000, 99), point(0, -2001, 0)}, 0, -2000, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pickIn(c.Points, c.Column, c.Row), c.Picked) << c.What;
}

TEST(PointPickerTest, HiddenPointsAreNotPicked) {
  const PointSet points{point(10, 10, 5, 7), point(11, 10, 0, 2)};
  PointFilter noNoise;
  noNoise.Hidden[7] = true;
  EXPECT_EQ(pickIn(points, 10, 10), 0u);
  EXPECT_EQ(pickIn(points, 10, 10, noNoise), 1u);
  PointFilter low;
  low.Highest = -1; // the heights of the file are the negated Z the cloud holds
  EXPECT_EQ(pickIn(points, 10, 10, low), 0u);
}

// The index's boxes only skip what cannot be near: against every point looked at, in a view
// with perspective, tilt and turn, over a cloud of many blocks in scan order, on one thread and
// shared by several.
TEST(PointPickerTest, IndexFindsWhatAFullSearchFinds) {
  PointSet points;
  std::mt19937 random(3);
  std::uniform_real_distribution<double> jitter(-3, 3);
  for (int row = 0; row < 120; ++row)
    for (int column = 0; column < 300; ++column)
      points.push_back(point(column * 3 - 450 + jitter(random), row * 6 - 360, jitter(random) * 20));
  const CloudPoints cloud = CloudOfPoints(points);
  ThreadPool threads(5);
  const CloudRuns index(cloud, &threads);
  RenderSettings settings;
  settings.Tilt = 30;
  CloudCamera camera;
  camera.Turn = 40;
  const DrawnPickView view(camera, settings, 1200, 800);
  std::uniform_real_distribution<double> column(300, 900), row(200, 600);
  int found = 0;
  for (int k = 0; k < 200; ++k) {
    const double c = std::round(column(random)), r = std::round(row(random));
    const auto expected = PickPoint(cloud, index, {}, view, c, r);
    std::optional<PickedPoint> full;
    {
      double bestRing = 0; // the same ranking over every point, nothing skipped
      for (std::size_t i = 0; i < cloud.Size(); ++i) {
        const ScenePoint p = cloud.At(i);
        PickPlace at;
        if (!view.Place(p.X, p.Y, p.Z, at))
          continue;
        const double d = std::hypot(at.Column - c, at.Row - r);
        if (d > PickRadius)
          continue;
        const double ring = std::ceil(d);
        if (!full || ring < bestRing || (ring == bestRing && at.Nearness >= full->Place.Nearness))
          full = PickedPoint{i, at}, bestRing = ring;
      }
    }
    ASSERT_EQ(expected.has_value(), full.has_value()) << c << "," << r;
    const auto shared = PickPoint(cloud, index, {}, view, c, r, PickRadius, &threads);
    ASSERT_EQ(shared.has_value(), full.has_value()) << c << "," << r;
    if (expected) {
      EXPECT_EQ(expected->Index, full->Index);
      EXPECT_EQ(shared->Index, full->Index);
      ++found;
    }
  }
  EXPECT_GT(found, 50); // the cursors mostly hit the cloud
}

// One point drawn alone: its place is midway between the red and the cyan dot's centres.
TEST(PointPickerTest, DrawnViewPlacesAPointMidwayBetweenItsDots) {
  RenderSettings settings;
  settings.Tilt = -20;
  settings.Zoom = 1.5;
  const CloudPoints cloud = CloudOfPoints({point(60, 300, -80)});
  Scene s;
  s.SetCloud(std::make_shared<const CloudPoints>(cloud));
  s.Camera.Turn = 25;
  s.Camera.Pivot = {20, 30, 0};
  s.Camera.At = {-15, 0, 10};
  StereoRenderer renderer(1200, 800, 1);
  renderer.Draw(s, settings);
  const TBitmap& picture = renderer.Picture();
  // A plus of five pixels in each eye: its centre is the pixel with inked neighbours on both sides.
  double red = -1, cyan = -1, row = -1;
  for (int y = 1; y < 799; ++y)
    for (int x = 1; x < 1199; ++x) {
      const TColor c = picture.Pixel(x, y) & 0xFFFFFF;
      if (c != clWhite && picture.Pixel(x - 1, y) == c && picture.Pixel(x + 1, y) == c &&
          picture.Pixel(x, y - 1) == c && picture.Pixel(x, y + 1) == c)
        (c == clRed ? red : cyan) = x, row = y;
    }
  ASSERT_GE(red, 0);
  ASSERT_GE(cyan, 0);
  const ScenePoint p = cloud.At(0);
  PickPlace at;
  ASSERT_TRUE(DrawnPickView(s.Camera, settings, 1200, 800).Place(p.X, p.Y, p.Z, at));
  EXPECT_EQ(at.Column, (red + cyan) / 2);
  EXPECT_EQ(at.Row, row);
}

} // namespace
} // namespace stelvane
