// The ink plane's stereo dots against their definition: each eye's plus set pixel by pixel.
#include "scene/InkPlane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace stelvane {
namespace {

class InkPlaneTest : public testing::Test {
protected:
  static constexpr int Width = 37, Height = 11; // rows end inside a tile

  static std::size_t words() {
    return std::size_t(InkPlane(Width, Height).Stride() / InkPlane::TileWidth) * Height;
  }
  static void clear(InkPlane& Plane) { std::fill_n(Plane.Words(), words(), 0); }
  static bool same(const InkPlane& A, const InkPlane& B) {
    return std::equal(A.Words(), A.Words() + words(), B.Words());
  }
  // The pluses as the pixels set one by one, where they lie inside.
  static void pixelByPixel(InkPlane& Plane, int Red, int Cyan, int Y) {
    const InkPlane::Brush brush = Plane.Draw();
    for (const auto& [dx, dy] : {std::pair{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
      brush.Pixel<InkPlane::RedEye>(Red + dx, Y + dy);
      brush.Pixel<InkPlane::CyanEye>(Cyan + dx, Y + dy);
    }
  }

  InkPlane expected{Width, Height}, one{Width, Height}, batch{Width, Height};
};

// Every pair of centres on, next to and beyond each edge, close together and far apart: the pluses
// match the pixels, and nothing else changes.
TEST_F(InkPlaneTest, AStereoDotSetsBothEyesPlusesAndNothingElse) {
  const std::uint8_t drawable = 1;
  for (int y = -2; y <= Height + 1; ++y)
    for (int red = -2; red <= Width + 1; ++red)
      for (int cyan = -2; cyan <= Width + 1; ++cyan) {
        for (InkPlane* plane : {&expected, &one, &batch})
          clear(*plane);
        pixelByPixel(expected, red, cyan, y);
        one.Draw().StereoDot(red, cyan, y);
        batch.Draw().StereoDots(&red, &cyan, &y, &drawable, 1);
        ASSERT_TRUE(same(one, expected)) << "red " << red << ", cyan " << cyan << ", row " << y;
        ASSERT_TRUE(same(batch, expected)) << "red " << red << ", cyan " << cyan << ", row " << y;
      }
}

// More points than one run of the batch. Those not drawable hold coordinates of any size, or lie
// inside on rows that no drawable point's plus reaches.
TEST_F(InkPlaneTest, StereoDotsDrawExactlyTheDrawablePoints) {
  std::vector<std::int32_t> red, cyan, row;
  std::vector<std::uint8_t> drawable;
  for (int i = 0; i < 150; ++i) {
    const int kind = i % 5; // 0: beyond 32-bit pictures, 1: inside but not drawable, else drawable
    red.push_back(kind == 0 ? INT_MIN + i : (i * 7) % (Width + 4) - 2);
    cyan.push_back(kind == 0 ? INT_MAX - i : red.back() + i % 31 - 15);
    row.push_back(kind == 0 ? (i % 2 ? INT_MAX : INT_MIN) : kind == 1 ? 8 + i % 2 : i % 8 - 2);
    drawable.push_back(kind > 1);
  }
  clear(expected);
  clear(batch);
  for (std::size_t i = 0; i < red.size(); ++i)
    if (drawable[i])
      pixelByPixel(expected, red[i], cyan[i], row[i]);
  batch.Draw().StereoDots(red.data(), cyan.data(), row.data(), drawable.data(), int(red.size()));
  EXPECT_TRUE(same(batch, expected));
}

} // namespace
} // namespace stelvane
