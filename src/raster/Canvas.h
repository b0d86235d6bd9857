#pragma once

#include "raster/Bitmap.h"
#include "raster/Point.h"

#include <cstdint>

namespace stelvane {

enum class TPenStyle : std::uint8_t { psSolid, psClear };
enum class TBrushStyle : std::uint8_t { bsSolid, bsClear };

// How Draw combines a source pixel with the destination pixel: replace, AND or OR.
enum TCopyMode : std::uint8_t { SRCCOPY, SRCAND, SRCPAINT };

struct TPen {
  TPenStyle Style = TPenStyle::psSolid;
  TColor Color = clBlack;
};

struct TBrush {
  TBrushStyle Style = TBrushStyle::bsSolid;
  TColor Color = clWhite;
};

// The drawing surface of one bitmap: pen, brush, pen position and copy mode, with the
// classic desktop pixel rules. Coordinates are 32-bit; everything outside the bitmap is clipped.
class TCanvas {
public:
  explicit TCanvas(TBitmap& Target) noexcept : bitmap(&Target) {}

  TPen Pen;
  TBrush Brush;
  TCopyMode CopyMode = SRCCOPY;

  TBitmap& Bitmap() const noexcept { return *bitmap; }
  TPoint PenPos() const noexcept { return penPos; }

  void MoveTo(int X, int Y) noexcept { penPos = {X, Y}; }
  // One pixel wide line in the pen colour from the pen position up to, not including, (X, Y);
  // the pen then stands at (X, Y). A clear pen only moves.
  void LineTo(int X, int Y) noexcept;
  // Outline (x1..x2-1, y1..y2-1) with a solid pen, interior with a solid brush; with a clear pen the
  // brush fills columns x1..x2-2 and rows y1..y2-2. Corners in any order.
  void Rectangle(int X1, int Y1, int X2, int Y2) noexcept;
  void SetPixel(int X, int Y, TColor Color) noexcept {
    if (bitmap->Contains(X, Y))
      bitmap->SetPixel(X, Y, Color);
  }
  // Source drawn with its top left corner at (X, Y), combined by CopyMode.
  void Draw(int X, int Y, const TBitmap& Source) noexcept;

private:
  TBitmap* bitmap;
  TPoint penPos;
};

} // namespace stelvane
