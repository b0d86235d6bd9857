#include "scene/Animation.h"
#include "scene/Generators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace stelvane {
namespace {

TEST(AnimationTest, StepTurnsAPointInFrontToTheRight) {
  Scene s;
  s.DataPoints = {ScenePoint{1, 0, 100, 7}};
  s.SpherePoints = {ScenePoint{0, 100, 0, -3}};
  TurnScene(s);
  const double a = std::numbers::pi / 36;
  EXPECT_DOUBLE_EQ(s.DataPoints[0].X, 100 * std::sin(a));
  EXPECT_DOUBLE_EQ(s.DataPoints[0].Y, 100 * std::cos(a));
  EXPECT_EQ(s.DataPoints[0].Z, 7);
  EXPECT_EQ(s.DataPoints[0].PenUp, 1);
  EXPECT_DOUBLE_EQ(s.SpherePoints[0].X, 100 * std::cos(a));
  EXPECT_DOUBLE_EQ(s.SpherePoints[0].Y, -100 * std::sin(a));
  EXPECT_EQ(s.SpherePoints[0].Z, -3);
}

TEST(AnimationTest, SeventyTwoStepsReturnHome) {
  RandomSource random;
  Scene s;
  AddRandomData(s.DataPoints, random);
  CreateUnitSphere(s.SpherePoints, 800);
  const Scene start = s;
  for (int i = 0; i < 72; ++i)
    TurnScene(s);
  for (auto [now, before] :
       {std::pair{&s.DataPoints, &start.DataPoints}, {&s.SpherePoints, &start.SpherePoints}})
    for (std::size_t i = 0; i < now->size(); ++i) {
      EXPECT_NEAR((*now)[i].X, (*before)[i].X, 1e-9);
      EXPECT_NEAR((*now)[i].Y, (*before)[i].Y, 1e-9);
      EXPECT_EQ((*now)[i].Z, (*before)[i].Z);
      EXPECT_EQ((*now)[i].PenUp, (*before)[i].PenUp);
    }
}

} // namespace
} // namespace stelvane
