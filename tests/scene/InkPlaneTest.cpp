// The ink plane's stereo dot against its definition: each eye's plus set pixel by pixel.
#include "scene/InkPlane.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace stelvane {
namespace {

// Every pair of centres on, next to and beyond each edge, close together and far apart, in a plane
// whose rows end inside a tile: the pluses match the pixels set one by one, and nothing else changes.
TEST(InkPlaneTest, StereoDotSetsBothEyesPlusesAndNothingElse) {
  constexpr int Width = 37, Height = 11;
  InkPlane dots(Width, Height), pixels(Width, Height);
  const std::size_t words = std::size_t(dots.Stride() / InkPlane::TileWidth) * Height;
  const int plus[5][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (int y = -2; y <= Height + 1; ++y)
    for (int red = -2; red <= Width + 1; ++red)
      for (int cyan = -2; cyan <= Width + 1; ++cyan) {
        std::fill_n(dots.Words(), words, 0);
        std::fill_n(pixels.Words(), words, 0);
        dots.Draw().StereoDot(red, cyan, y);
        const InkPlane::Brush brush = pixels.Draw();
        for (const auto& [dx, dy] : plus) {
          brush.Pixel<InkPlane::RedEye>(red + dx, y + dy);
          brush.Pixel<InkPlane::CyanEye>(cyan + dx, y + dy);
        }
        ASSERT_TRUE(std::equal(dots.Words(), dots.Words() + words, pixels.Words()))
            << "red " << red << ", cyan " << cyan << ", row " << y;
      }
}

} // namespace
} // namespace stelvane
