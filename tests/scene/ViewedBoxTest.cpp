#include "scene/ViewedBox.h"

#include <gtest/gtest.h>

#include <cmath>

namespace stelvane {
namespace {

TEST(ViewedBoxTest, SaysHowLargeABoxShowsOrThatItIsOutOfView) {
  const RenderSettings settings; // eyes 4000 in front of the screen, 100 apart
  CloudCamera camera;
  const CloudProjection front(camera, settings, 1200, 800);
  struct Case {
    std::array<double, 3> Min, Max;
    double Low, High; // the size expected, within
  };
  for (const Case& c : {
           Case{{-10, -10, -10}, {10, 10, 10}, 20, 22},        // at the centre, the screen's depth
           Case{{500, -10, -10}, {700, 10, 10}, 45, 47},       // reaching into the right edge: 100 x 21
           Case{{700, -10, -10}, {900, 10, 10}, -1, -1},       // right of the picture
           Case{{-10, -10, 420}, {10, 10, 440}, -1, -1},       // below it
           Case{{-10, 3900, -10}, {10, 4100, 10}, 979, 980},   // reaching past the eyes: the whole picture
           Case{{-10, 4100, -10}, {10, 4300, 10}, -1, -1},     // wholly behind them
           Case{{3000, 3900, -10}, {3100, 4100, 10}, -1, -1},  // past them, beside the picture
       }) {
    const double size = BoxOnScreen(front, c.Min, c.Max, 1200, 800);
    EXPECT_GE(size, c.Low) << c.Min[0] << " " << c.Min[1] << " " << c.Min[2];
    EXPECT_LE(size, c.High) << c.Min[0] << " " << c.Min[1] << " " << c.Min[2];
  }
  camera.Zoom = 4; // the box right of the picture comes in, and the centre grows with the zoom
  const CloudProjection closer(camera, settings, 1200, 800);
  EXPECT_NEAR(BoxOnScreen(closer, {-10, -10, -10}, {10, 10, 10}, 1200, 800), 80, 6);
  EXPECT_EQ(BoxOnScreen(closer, {700, -10, -10}, {900, 10, 10}, 1200, 800), -1);
  EXPECT_NEAR(BoxOnScreen(closer, {100, -10, -10}, {200, 10, 10}, 1200, 800), std::sqrt(200.0 * 80), 6);
  // A box that covers the picture outranks a larger one that only reaches into it.
  EXPECT_GT(BoxOnScreen(closer, {-200, -200, -200}, {200, 200, 200}, 1200, 800),
            BoxOnScreen(closer, {140, -400, -400}, {900, 400, 400}, 1200, 800));
}

} // namespace
} // namespace stelvane
