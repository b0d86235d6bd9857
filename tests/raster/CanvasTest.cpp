#include "raster/Canvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

namespace stelvane {
namespace {

// The bitmap as rows of '.' (white) and '#' (anything else), for readable expectations.
std::string picture(const TBitmap& B) {
  std::string text;
  for (int y = 0; y < B.Height(); ++y) {
    for (int x = 0; x < B.Width(); ++x)
      text += B.Pixel(x, y) == clWhite ? '.' : '#';
    text += '\n';
  }
  return text;
}

// The W x H window of Source whose top left corner is (Left, Top).
TBitmap crop(const TBitmap& Source, int Left, int Top, int W, int H) {
  TBitmap result(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      result.SetPixel(x, y, Source.Pixel(Left + x, Top + y));
  return result;
}

TBitmap line(int W, int H, int X0, int Y0, int X1, int Y1) {
  TBitmap b(W, H);
  TCanvas c(b);
  c.MoveTo(X0, Y0);
  c.LineTo(X1, Y1);
  return b;
}

TEST(CanvasTest, RectangleWithoutPenLeavesRightAndBottomEdges) {
  TBitmap b(6, 4);
  TCanvas c(b);
  c.Pen.Style = TPenStyle::psClear;
  c.Brush.Color = clBlack;
  c.Rectangle(1, 1, 4, 3);
  EXPECT_EQ(picture(b), "......\n"
                        ".##...\n"
                        "......\n"
                        "......\n");
}

TEST(CanvasTest, RectangleOneBeyondTheBitmapFillsExactlyTheBitmap) {
  TBitmap b(5, 3);
  TCanvas c(b);
  c.Pen.Style = TPenStyle::psClear;
  c.Brush.Color = clRed;
  c.Rectangle(0, 0, 6, 4);
  EXPECT_EQ(b, TBitmap(5, 3, clRed));
  c.Brush.Color = clBlack;
  c.Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX); // clipped, no overflow
  EXPECT_EQ(b, TBitmap(5, 3, clBlack));
}

TEST(CanvasTest, RectangleWithPenHasOutlineAndBrushInterior) {
  TBitmap b(6, 5);
  TCanvas c(b);
  c.Pen.Color = clBlack;
  c.Brush.Color = clRed;
  c.Rectangle(0, 0, 5, 4);
  EXPECT_EQ(b.Pixel(0, 0), clBlack);
  EXPECT_EQ(b.Pixel(4, 3), clBlack);
  EXPECT_EQ(b.Pixel(1, 1), clRed);
  EXPECT_EQ(b.Pixel(3, 2), clRed);
  EXPECT_EQ(b.Pixel(5, 4), clWhite);
  c.Brush.Style = TBrushStyle::bsClear;
  c.Rectangle(0, 0, 5, 4);
  EXPECT_EQ(b.Pixel(1, 1), clRed);
}

TEST(CanvasTest, LineExcludesItsEndPointAndLeavesThePenThere) {
  TBitmap b(6, 3);
  TCanvas c(b);
  c.MoveTo(1, 1);
  c.LineTo(4, 1);
  EXPECT_EQ(c.PenPos(), (TPoint{4, 1}));
  c.LineTo(4, 1); // zero length: nothing
  EXPECT_EQ(picture(b), "......\n"
                        ".###..\n"
                        "......\n");
}

TEST(CanvasTest, LinesTakeTheRoundedMinorStep) {
  EXPECT_EQ(picture(line(5, 3, 0, 0, 4, 2)), "#....\n"
                                             ".##..\n"
                                             "...#.\n");
  EXPECT_EQ(picture(line(3, 5, 2, 4, 0, 0)), "...\n"
                                             "#..\n"
                                             ".#.\n"
                                             ".#.\n"
                                             "..#\n");
}

TEST(CanvasTest, ClearPenOnlyMoves) {
  TBitmap b(4, 4);
  TCanvas c(b);
  c.Pen.Style = TPenStyle::psClear;
  c.LineTo(3, 3);
  EXPECT_EQ(c.PenPos(), (TPoint{3, 3}));
  EXPECT_EQ(b, TBitmap(4, 4));
}

TEST(CanvasTest, ClippedLineDrawsTheUnclippedLinesVisiblePixels) {
  constexpr int w = 40, h = 30, margin = 100;
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coordinate(-60, 100);
  for (int n = 0; n < 2000; ++n) {
    const int x0 = coordinate(random), y0 = coordinate(random);
    const int x1 = coordinate(random), y1 = coordinate(random);
    const TBitmap whole =
        line(w + 2 * margin, h + 2 * margin, x0 + margin, y0 + margin, x1 + margin, y1 + margin);
    ASSERT_EQ(line(w, h, x0, y0, x1, y1), crop(whole, margin, margin, w, h))
        << x0 << "," << y0 << " -> " << x1 << "," << y1;
  }
}

// A line that runs two billion pixels each way shows the same pixels as a short line of the same
// direction through the same point.
TEST(CanvasTest, FarEndPointsDrawTheSamePixelsAsNearOnes) {
  const int w = 50, h = 40, far = 1000000000;
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy) {
      if (dx == 0 && dy == 0)
        continue;
      const int x = 17, y = 11;
      const TBitmap nearLine = line(w, h, x - 100 * dx, y - 100 * dy, x + 100 * dx, y + 100 * dy);
      const TBitmap farLine = line(w, h, x - far * dx, y - far * dy, x + far * dx, y + far * dy);
      EXPECT_EQ(picture(farLine), picture(nearLine)) << dx << "," << dy;
      EXPECT_NE(nearLine, TBitmap(w, h));
    }
}

TEST(CanvasTest, LineAcrossTheWholeCoordinateRangeFinishes) {
  const TBitmap b = line(10, 10, INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(b.Pixel(i, i), clBlack) << i;
  EXPECT_EQ(b.Pixel(1, 0), clWhite);
  EXPECT_EQ(picture(line(4, 3, INT_MAX, 1, INT_MIN, 1)), "....\n"
                                                         "####\n"
                                                         "....\n");
}

TEST(CanvasTest, DrawCombinesByCopyModeAndClips) {
  TBitmap source(2, 2, RGB(0x0F, 0xF0, 0x33));
  for (auto [mode, expected] :
       {std::pair{SRCCOPY, RGB(0x0F, 0xF0, 0x33)}, std::pair{SRCAND, RGB(0x0F, 0x00, 0x22)},
        std::pair{SRCPAINT, RGB(0xFF, 0xF0, 0xBB)}}) {
    TBitmap b(3, 3, RGB(0xFF, 0x00, 0xAA));
    TCanvas c(b);
    c.CopyMode = mode;
    c.Draw(2, -1, source);
    EXPECT_EQ(b.Pixel(2, 0), expected) << int(mode);
    EXPECT_EQ(b.Pixel(1, 0), RGB(0xFF, 0x00, 0xAA));
    EXPECT_EQ(b.Pixel(2, 1), RGB(0xFF, 0x00, 0xAA));
  }
}

TEST(CanvasTest, SetPixelOutsideIsIgnored) {
  TBitmap b(2, 2);
  TCanvas c(b);
  for (auto [x, y] : {std::pair{-1, 0}, {2, 0}, {0, -1}, {0, 2}, {INT_MIN, INT_MAX}})
    c.SetPixel(x, y, clBlack);
  c.SetPixel(1, 1, clBlack);
  EXPECT_EQ(picture(b), "..\n.#\n");
}

} // namespace
} // namespace stelvane
