#include "scene/StereoRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace stelvane {
namespace {

constexpr ViewGeometry startView{50, 4000, 600, 400};

struct ProjectionCase {
  double X, Y, Z;
  int Row, Red, Cyan;
};

TEST(StereoProjectionTest, WorkedExamplesAndTiesToEven) {
  const ProjectionCase cases[] = {
      {100, 2000, -100, 200, 750, 850}, // k = 2
      {100, -4000, 0, 400, 675, 625},   // k = 0.5
      {0.5, 0, 0, 400, 600, 600},       // ties go to the even integer
      {1.5, 0, 0, 400, 602, 602},       {-0.5, 0, 2.5, 402, 600, 600}, {0, 0, -3.5, 396, 600, 600},
  };
  for (const ProjectionCase& c : cases) {
    StereoPixel px{};
    ASSERT_TRUE(ProjectPoint(startView, c.X, c.Y, c.Z, px)) << c.X;
    EXPECT_EQ(px.Row, c.Row) << c.X << "," << c.Y << "," << c.Z;
    EXPECT_EQ(px.RedColumn, c.Red) << c.X << "," << c.Y << "," << c.Z;
    EXPECT_EQ(px.CyanColumn, c.Cyan) << c.X << "," << c.Y << "," << c.Z;
  }
}

TEST(StereoProjectionTest, PointsWithoutA32BitProjectionAreRejected) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const ProjectionCase cases[] = {
      {0, 4000, 0, 0, 0, 0},       // depth equal to the screen distance
      {0, 4000, 5, 0, 0, 0},       //
      {nan, 0, 0, 0, 0, 0},        //
      {0, 0, inf, 0, 0, 0},        //
      {1e300, 0, 0, 0, 0, 0},      //
      {2147483048, 0, 0, 0, 0, 0}, // 600 + x is one beyond the largest coordinate
      {0, 0, -2147484049.0, 0, 0, 0},
  };
  for (const ProjectionCase& c : cases) {
    StereoPixel px{};
    EXPECT_FALSE(ProjectPoint(startView, c.X, c.Y, c.Z, px)) << c.X << "," << c.Y << "," << c.Z;
  }
  StereoPixel px{};
  ASSERT_TRUE(ProjectPoint(startView, 2147483047, 0, 0, px));
  EXPECT_EQ(px.RedColumn, 2147483647);
  EXPECT_FALSE(ProjectPoint(ViewGeometry{50, 0, 600, 400}, 1, 0, 0, px)); // D = 0: 0 / 0
}

class RendererTest : public ::testing::Test {
protected:
  // Pixels of the merged picture that differ from the background.
  int inked(TColor Background) const {
    const TBitmap& b = renderer.RedBitmap();
    int count = 0;
    for (int i = 0; i < b.Width() * b.Height(); ++i)
      count += b.Data()[i] != Background;
    return count;
  }
  TColor at(int X, int Y) const { return renderer.RedBitmap().Pixel(X, Y); }

  StereoRenderer renderer;
  PointSet data, sphere;
  RenderSettings settings;
};

TEST_F(RendererTest, EmptySetsGiveAPlainBackground) {
  renderer.Draw(data, sphere, settings);
  EXPECT_EQ(renderer.RedBitmap(), TBitmap(1200, 800, clWhite));
  settings.Invert = true;
  renderer.Draw(data, sphere, settings);
  EXPECT_EQ(renderer.RedBitmap(), TBitmap(1200, 800, clBlack));
}

TEST_F(RendererTest, DotsShowRedAndCyanApartOnWhite) {
  data = {ScenePoint{0, 100, 2000, -100}};
  renderer.Draw(data, sphere, settings);
  for (auto [dx, dy] : {std::pair{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
    EXPECT_EQ(at(750 + dx, 200 + dy), clRed);
    EXPECT_EQ(at(850 + dx, 200 + dy), clCyan);
    EXPECT_EQ(renderer.CyanBitmap().Pixel(850 + dx, 200 + dy), clCyan);
  }
  EXPECT_EQ(inked(clWhite), 10);
}

TEST_F(RendererTest, ScreenPlanePointMergesToBlackOnWhiteAndWhiteOnBlack) {
  data = {ScenePoint{0, 10, 0, 20}};
  renderer.Draw(data, sphere, settings);
  EXPECT_EQ(at(610, 420), clBlack);
  EXPECT_EQ(inked(clWhite), 5);
  settings.Invert = true;
  renderer.Draw(data, sphere, settings);
  EXPECT_EQ(at(610, 420), clWhite);
  EXPECT_EQ(inked(clBlack), 5);
}

TEST_F(RendererTest, DotOnTheCornerShowsOnlyItsInsidePixels) {
  data = {ScenePoint{0, -600, 0, -400}};
  renderer.Draw(data, sphere, settings);
  EXPECT_EQ(at(0, 0), clBlack);
  EXPECT_EQ(at(1, 0), clBlack);
  EXPECT_EQ(at(0, 1), clBlack);
  EXPECT_EQ(inked(clWhite), 3);
}

TEST_F(RendererTest, LinesStopBeforeTheirLastPoint) {
  data = {ScenePoint{1, 0, 0, 0}, ScenePoint{0, 10, 0, 0}};
  settings.ConnectDots = true;
  renderer.Draw(data, sphere, settings);
  for (int x = 600; x < 610; ++x)
    EXPECT_EQ(at(x, 400), clBlack) << x;
  EXPECT_EQ(at(610, 400), clWhite);
  EXPECT_EQ(inked(clWhite), 10);
}

TEST_F(RendererTest, ConnectDotsAndSphereDotsHaveOppositeSenses) {
  const PointSet pair = {ScenePoint{1, 0, 0, 0}, ScenePoint{0, 10, 0, 0}};
  struct Case {
    bool OnData, ConnectDots, SphereDots;
    int Inked;
  } cases[] = {{true, false, false, 10},  {true, true, false, 10},  {true, false, true, 10},
               {false, false, false, 10}, {false, false, true, 10}, {false, true, true, 10}};
  for (const Case& c : cases) {
    (c.OnData ? data : sphere) = pair;
    (c.OnData ? sphere : data).clear();
    settings.ConnectDots = c.ConnectDots;
    settings.SphereDots = c.SphereDots;
    renderer.Draw(data, sphere, settings);
    const bool lines = c.OnData ? c.ConnectDots : !c.SphereDots;
    EXPECT_EQ(at(605, 400), lines ? clBlack : clWhite) << c.OnData << c.ConnectDots << c.SphereDots;
    EXPECT_EQ(at(600, 399), lines ? clWhite : clBlack) << c.OnData << c.ConnectDots << c.SphereDots;
  }
}

// A set whose first record does not lift the pen continues from where the pen stands: the origin
// on a fresh renderer, later the end of the last line drawn, even in an earlier draw.
TEST_F(RendererTest, PolylineWithoutPenUpStartsAtThePenPosition) {
  data = {ScenePoint{0, 0, 0, 0}};
  settings.ConnectDots = true;
  renderer.Draw(data, sphere, settings);
  EXPECT_EQ(at(0, 0), clBlack);
  EXPECT_EQ(at(300, 200), clBlack);
  EXPECT_EQ(at(600, 400), clWhite);
  data = {ScenePoint{1, 0, 0, -10}, ScenePoint{0, 0, 0, 10}};
  renderer.Draw(data, sphere, settings);
  data = {ScenePoint{0, 10, 0, 10}};
  renderer.Draw(data, sphere, settings);
  EXPECT_EQ(at(605, 410), clBlack);
  EXPECT_EQ(inked(clWhite), 10);
}

TEST_F(RendererTest, TiltTurnsAboutTheHorizontalAxis) {
  data = {ScenePoint{0, 30, 0, 100}};
  settings.Tilt = 90;
  renderer.Draw(data, sphere, settings);
  const TBitmap tilted = renderer.RedBitmap();
  data = {ScenePoint{0, 30, 100, 0}};
  settings.Tilt = 0;
  renderer.Draw(data, sphere, settings);
  EXPECT_EQ(tilted, renderer.RedBitmap());
  data = {ScenePoint{0, 30, 0, 100}};
  settings.Tilt = -90;
  renderer.Draw(data, sphere, settings);
  const TBitmap back = renderer.RedBitmap();
  data = {ScenePoint{0, 30, -100, 0}};
  settings.Tilt = 0;
  renderer.Draw(data, sphere, settings);
  EXPECT_EQ(back, renderer.RedBitmap());
}

// A point at the eyes' depth, or one projected beyond any 32-bit coordinate, draws nothing and
// breaks the polyline: the next point starts afresh instead of being joined to the one before.
TEST_F(RendererTest, UndrawablePointsAreSkippedAndBreakThePolyline) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const ScenePoint bad : {ScenePoint{0, 0, 4000, 0}, ScenePoint{0, nan, 0, 0},
                               ScenePoint{0, 1e300, 0, 0}, ScenePoint{0, 0, 0, 3e9}}) {
    data = {ScenePoint{1, 0, 0, 0}, bad, ScenePoint{0, 10, 0, 0}, ScenePoint{0, 20, 0, 0}};
    settings.ConnectDots = true;
    renderer.Draw(data, sphere, settings);
    EXPECT_EQ(at(600, 400), clBlack);
    EXPECT_EQ(at(605, 400), clWhite) << bad.X << "," << bad.Y << "," << bad.Z;
    EXPECT_EQ(at(615, 400), clBlack);
    EXPECT_EQ(inked(clWhite), 11);
    settings.ConnectDots = false;
    renderer.Draw(data, sphere, settings);
    EXPECT_EQ(inked(clWhite), 15);
  }
}

TEST_F(RendererTest, DotsAtTheEndsOfThe32BitRangeDrawNothing) {
  for (double x : {-2147484248.0, 2147483047.0})
    for (double z : {-2147484048.0, 2147483247.0, 0.0})
      data.push_back(ScenePoint{1, x, 0, z});
  data.push_back(ScenePoint{1, 0, 0, -2147484048.0});
  data.push_back(ScenePoint{1, 0, 0, 2147483247.0});
  renderer.Draw(data, sphere, settings);
  EXPECT_EQ(inked(clWhite), 0);
  settings.ConnectDots = true;
  renderer.Draw(data, sphere, settings);
  EXPECT_EQ(inked(clWhite), 0);
}

TEST_F(RendererTest, ZeroScreenDistanceStillFinishesTheDraw) {
  data = {ScenePoint{1, 0, 0, 0}, ScenePoint{0, 10, 0, 0}};
  sphere = data;
  settings.ScreenDistance = 0;
  settings.ConnectDots = true;
  renderer.Draw(data, sphere, settings);
  EXPECT_EQ(inked(clWhite), 0);
}

TEST_F(RendererTest, FarPointsAreClippedWithoutError) {
  data = {ScenePoint{1, -5e8, 0, 0}, ScenePoint{0, 5e8, 0, 0}, ScenePoint{0, 0, 3999.9, 1}};
  settings.ConnectDots = true;
  renderer.Draw(data, sphere, settings);
  EXPECT_EQ(at(0, 400), clBlack);
  EXPECT_EQ(at(1199, 400), clBlack);
}

} // namespace
} // namespace stelvane
