/*
 * Pins the point generators and the random source behind them to exact numbers. A test that needs
 * random draws makes its own RandomSource, whose seed starts at 0, so the expected coordinates and
 * seeds hold only while the number and order of draws stay the same. The unit sphere takes no
 * random source and is checked by its geometry instead.
 */
#include "scene/Generators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace stelvane {
namespace {

// With the default tolerance of 0 the coordinates must match exactly; callers pass 1e-9 where
// sines and cosines leave rounding errors.
void expectPoint(const ScenePoint& P, double X, double Y, double Z, double Tolerance = 0) {
  EXPECT_NEAR(P.X, X, Tolerance);
  EXPECT_NEAR(P.Y, Y, Tolerance);
  EXPECT_NEAR(P.Z, Z, Tolerance);
}

TEST(RandomSourceTest, DrawsTheUpperShareOfTheNextSeed) {
  RandomSource random;
  EXPECT_EQ(random.Random(501), 0); // seed 1
  EXPECT_EQ(random.Seed, 1u);
  // The result is the seed times the bound, divided by 2^32 and cut to an integer: 134775814 * 501
  // / 2^32 is about 15.7, so 15.
  EXPECT_EQ(random.Random(501), 15); // seed 134775814
  EXPECT_EQ(random.Seed, 134775814u);
  EXPECT_EQ(random.Random(0), 0);
}

TEST(GeneratorsTest, RandomDataAfterStartGivesTheKnownPoints) {
  RandomSource random;
  PointSet data;
  AddRandomData(data, random);
  ASSERT_EQ(data.size(), 100u);
  // The draws 0 and 15 from the test above reappear here less 250, as X = -250 and Y = -235, so X
  // must be drawn before Y.
  expectPoint(data[0], -250, -235, 181);
  expectPoint(data[1], -149, -114, 86);
  expectPoint(data[2], -91, -169, -64);
  for (const ScenePoint& p : data) {
    EXPECT_EQ(p.PenUp, 0);
    for (double v : {p.X, p.Y, p.Z}) {
      EXPECT_EQ(v, std::trunc(v));
      EXPECT_LE(std::fabs(v), 250);
    }
  }
}

TEST(GeneratorsTest, RandomDataKeepsTheFirstHundredPenFlagsAndDropsTheRest) {
  RandomSource random;
  PointSet data(150, ScenePoint{0, 1, 2, 3});
  data[5].PenUp = 1;
  data[120].PenUp = 1;
  AddRandomData(data, random);
  ASSERT_EQ(data.size(), 100u);
  EXPECT_EQ(data[5].PenUp, 1);
  EXPECT_EQ(data[4].PenUp, 0);
  // Old coordinates are overwritten, so the result equals that of an empty set; only the pen flags
  // survive.
  expectPoint(data[0], -250, -235, 181);
}

TEST(GeneratorsTest, RandomDataContinuesTheSequence) {
  RandomSource random;
  PointSet first, second;
  AddRandomData(first, random);
  AddRandomData(second, random);
  EXPECT_NE(first, second);
}

TEST(GeneratorsTest, UnitSphereIsEightMeridiansAndFiveRings) {
  PointSet sphere(7);
  CreateUnitSphere(sphere, 800);
  CreateUnitSphere(sphere, 800);
  // 8 meridians of 31 points and 5 rings of 61 make 248 + 305 = 553. The 7 initial points and the
  // first call's output must be replaced, not appended to.
  ASSERT_EQ(sphere.size(), 553u);
  for (std::size_t i = 0; i < sphere.size(); ++i) {
    const bool starts = i < 248 ? i % 31 == 0 : (i - 248) % 61 == 0;
    EXPECT_EQ(sphere[i].PenUp, starts ? 1 : 0) << i;
    const ScenePoint& p = sphere[i];
    EXPECT_NEAR(std::sqrt(p.X * p.X + p.Y * p.Y + p.Z * p.Z), 360, 1e-9) << i;
  }
  expectPoint(sphere[0], 0, 0, 360);
  expectPoint(sphere[30], 0, 0, -360, 1e-9);
  // Meridians lie 45 degrees apart and their points 6 degrees apart, so meridian 2, point 15 is 90
  // degrees round and 90 degrees from the pole.
  expectPoint(sphere[31 * 2 + 15], 360, 0, 0, 1e-9); // longitude 90, equator
  expectPoint(sphere[248], 0, 360 * std::sin(std::numbers::pi / 4), 360 * std::cos(std::numbers::pi / 4),
              1e-9);
  // A ring's 61st point repeats its first, which closes the polyline.
  for (int ring = 0; ring < 5; ++ring)
    expectPoint(sphere[248 + 61 * ring + 60], sphere[248 + 61 * ring].X, sphere[248 + 61 * ring].Y,
                sphere[248 + 61 * ring].Z, 1e-9);
}

TEST(GeneratorsTest, UnitSphereRadiusFollowsTheBitmapHeight) {
  PointSet sphere;
  CreateUnitSphere(sphere, 801); // 801 * 9 div 20 = 360
  EXPECT_EQ(sphere[0].Z, 360);
  CreateUnitSphere(sphere, 100);
  EXPECT_EQ(sphere[0].Z, 45);
}

TEST(GeneratorsTest, SpherePointsRejectDrawsOutsideTheBall) {
  RandomSource random;
  PointSet sphere(2);
  AddSpherePoints(sphere, 1, random);
  ASSERT_EQ(sphere.size(), 3u);
  EXPECT_EQ(sphere[2].PenUp, 0);
  const double r = std::sqrt(60.0 * 60 + 46 * 46 + 35 * 35);
  expectPoint(sphere[2], -60 / r * 250, -46 / r * 250, 35 / r * 250);
  expectPoint(sphere[2], -180.04, -138.03, 105.03, 0.005);
  // Two candidates of three draws each were used up, the first one rejected. The bound passed to
  // Random does not affect the seed, so any bound serves here.
  EXPECT_EQ(random.Seed, [] {
    RandomSource six;
    for (int i = 0; i < 6; ++i)
      six.Random(1);
    return six.Seed;
  }());
}

TEST(GeneratorsTest, SpherePointsLieOnRadius250AndAppend) {
  RandomSource random;
  PointSet sphere;
  AddSpherePoints(sphere, 1000, random);
  AddSpherePoints(sphere, 24, random);
  ASSERT_EQ(sphere.size(), 1024u);
  for (const ScenePoint& p : sphere)
    EXPECT_NEAR(std::sqrt(p.X * p.X + p.Y * p.Y + p.Z * p.Z), 250, 1e-9);
}

TEST(GeneratorsTest, NoSpherePointsForCountsBelowOne) {
  // The last count is the smallest int, written as a difference because 2147483648 does not fit an
  // int. The untouched seed shows that no draw was made.
  for (int count : {0, -1, -2147483647 - 1}) {
    RandomSource random;
    PointSet sphere(3);
    AddSpherePoints(sphere, count, random);
    EXPECT_EQ(sphere.size(), 3u);
    EXPECT_EQ(random.Seed, 0u);
  }
}

} // namespace
} // namespace stelvane
