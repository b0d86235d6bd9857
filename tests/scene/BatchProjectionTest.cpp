// The batch projection against the one-point projection, at the places where rounding and range
// decide: ties, the ends of 32-bit coordinates, 2^51 and beyond, values that are not finite, and
// the eyes' depth.
#include "scene/BatchProjection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace stelvane {
namespace {

TEST(BatchProjectionTest, EveryPointLandsWhereTheOnePointProjectionPutsIt) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  // With no eye spacing, no tilt and depth 0, a point's column is Centre + round(X), its row Centre +
  // round(Z).
  const int centreX = 600, centreY = 400;
  const double edges[] = {0,
                          0.5,
                          -0.5,
                          1.5,
                          2.5,
                          -2.5,
                          0.49999999999999994,
                          2147483647.0 - centreX,
                          2147483647.0 - centreX + 0.5,
                          2147483647.0 - centreX + 0.49,
                          -2147483648.0 - centreX,
                          -2147483648.0 - centreX - 0.5,
                          -2147483648.0 - centreX - 0.51,
                          0x1p51 - 1,
                          0x1p51,
                          -0x1p51,
                          0x1p52 + 1,
                          0x1p63,
                          -0x1p63,
                          1e300,
                          inf,
                          -inf,
                          nan};
  std::vector<ScenePoint> points;
  for (double x : edges)
    for (double z : {0.0, 2.5, 2147483647.0 - centreY + 0.5, nan})
      points.push_back({0, x, 0, z});
  // Points at the eyes' depth, and just off it, with spacing and tilt.
  for (double y : {4000.0, 3999.0, 4000.5, -4000.0})
    points.push_back({0, 10, y, 10});

  for (const TiltedView view : {TiltedView{{0, 4000, centreX, centreY}, 0, 1},
                                TiltedView{{50, 4000, centreX, centreY, 3}, std::sin(0.3), std::cos(0.3)}}) {
    ProjectedBatch batch{};
    for (std::size_t first = 0; first < points.size(); first += ProjectedBatch::Size) {
      const int count = int(std::min<std::size_t>(ProjectedBatch::Size, points.size() - first));
      batch.Gather<false>(points.data() + first, count, TurnAngle{0, 1});
      batch.Project(view);
      for (int i = 0; i < count; ++i) {
        const ScenePoint& p = points[first + std::size_t(i)];
        StereoPixel one{};
        const bool drawable = view.Project(p, one);
        ASSERT_EQ(bool(batch.Drawable[i]), drawable) << p.X << ", " << p.Y << ", " << p.Z;
        if (drawable) {
          EXPECT_EQ(batch.Row[i], one.Row) << p.X << ", " << p.Y << ", " << p.Z;
          EXPECT_EQ(batch.RedColumn[i], one.RedColumn) << p.X << ", " << p.Y << ", " << p.Z;
          EXPECT_EQ(batch.CyanColumn[i], one.CyanColumn) << p.X << ", " << p.Y << ", " << p.Z;
        }
      }
    }
  }
}

// Every count leaves another remainder after whole runs of four records; the coordinates include
// ones whose products round, signed zeros and values that are not finite.
TEST(BatchProjectionTest, GatheringWithATurnTurnsTheStoredPoints) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const double values[] = {100, -3, 0.1, -0.0, 1e300, 7.5, -inf, nan, 2147483647.0, 1e-300, 0.0};
  const TurnAngle angle = AnimationStepAngle();
  // Bit for bit, except that any NaN matches any NaN.
  auto same = [](double U, double V) {
    return (std::isnan(U) && std::isnan(V)) || std::memcmp(&U, &V, sizeof U) == 0;
  };
  for (int count : {1, 2, 3, 4, 5, 7, 63, 64}) {
    std::vector<ScenePoint> points;
    for (int i = 0; i < count; ++i) {
      ScenePoint p{std::uint8_t(i % 2), values[i % 11], values[(3 * i + 1) % 11], values[(7 * i + 2) % 11]};
      p.Intensity = std::uint16_t(1000 + i);
      p.Red = p.Class = std::uint8_t(i);
      points.push_back(p);
    }
    std::vector<ScenePoint> expected = points;
    for (ScenePoint& p : expected)
      TurnPoint(p, angle.Sin, angle.Cos);
    ProjectedBatch batch{};
    batch.Gather<true>(points.data(), count, angle);
    for (int i = 0; i < count; ++i) {
      const ScenePoint &p = points[std::size_t(i)], &q = expected[std::size_t(i)];
      SCOPED_TRACE(testing::Message() << count << " points, point " << i);
      EXPECT_TRUE(p.PenUp == q.PenUp && p.Intensity == q.Intensity && p.Red == q.Red && p.Class == q.Class);
      EXPECT_TRUE(same(p.X, q.X) && same(p.Y, q.Y) && same(p.Z, q.Z));
      EXPECT_TRUE(same(batch.X[i], q.X) && same(batch.Y[i], q.Y) && same(batch.Z[i], q.Z));
    }
  }
}

} // namespace
} // namespace stelvane
