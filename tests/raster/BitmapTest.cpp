#include "raster/Bitmap.h"

#include <gtest/gtest.h>

namespace stelvane {
namespace {

TEST(BitmapTest, NewBitmapIsFilledAndSized) {
  TBitmap b(3, 2, clCyan);
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.Height(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(b.Pixel(x, y), clCyan);
}

TEST(BitmapTest, ContainsRejectsEverythingOutside) {
  TBitmap b(4, 3);
  EXPECT_TRUE(b.Contains(0, 0));
  EXPECT_TRUE(b.Contains(3, 2));
  EXPECT_FALSE(b.Contains(4, 0));
  EXPECT_FALSE(b.Contains(0, 3));
  EXPECT_FALSE(b.Contains(-1, 0));
  EXPECT_FALSE(b.Contains(0, INT32_MIN));
}

TEST(BitmapTest, NegativeSizeIsEmpty) {
  TBitmap b(-5, 7);
  EXPECT_EQ(b.Width(), 0);
  EXPECT_FALSE(b.Contains(0, 0));
}

} // namespace
} // namespace stelvane
