#include "raster/Canvas.h"

#include "raster/ClippedLine.h"

#include <algorithm>
#include <cstdint>

namespace stelvane {

namespace {

// Fills the pixels of columns Left..Right and rows Top..Bottom (inclusive) that lie in the bitmap.
void fillArea(TBitmap& Target, std::int64_t Left, std::int64_t Top, std::int64_t Right, std::int64_t Bottom,
              TColor Color) {
  Left = std::max<std::int64_t>(Left, 0);
  Top = std::max<std::int64_t>(Top, 0);
  Right = std::min<std::int64_t>(Right, Target.Width() - 1);
  Bottom = std::min<std::int64_t>(Bottom, Target.Height() - 1);
  if (Left > Right || Top > Bottom)
    return;
  if (Left == 0 && Right == Target.Width() - 1) { // whole rows: one contiguous run
    std::fill_n(Target.ScanLine(int(Top)), (Bottom - Top + 1) * Target.Width(), Color);
    return;
  }
  for (std::int64_t y = Top; y <= Bottom; ++y)
    std::fill_n(Target.ScanLine(int(y)) + Left, Right - Left + 1, Color);
}

template <typename Op> void combine(TColor* Dest, const TColor* Source, int Count, Op op) {
  for (int i = 0; i < Count; ++i)
    Dest[i] = op(Dest[i], Source[i]);
}

} // namespace

void TCanvas::LineTo(int X, int Y) noexcept {
  if (Pen.Style == TPenStyle::psSolid)
    DrawClippedLine(*bitmap, penPos.X, penPos.Y, X, Y, Pen.Color);
  penPos = {X, Y};
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) noexcept {
  std::int64_t left = std::min(X1, X2), right = std::max(X1, X2);
  std::int64_t top = std::min(Y1, Y2), bottom = std::max(Y1, Y2);
  const bool outline = Pen.Style == TPenStyle::psSolid;
  if (Brush.Style == TBrushStyle::bsSolid) {
    if (outline)
      fillArea(*bitmap, left + 1, top + 1, right - 2, bottom - 2, Brush.Color);
    else
      fillArea(*bitmap, left, top, right - 2, bottom - 2, Brush.Color);
  }
  if (outline && left < right && top < bottom) {
    fillArea(*bitmap, left, top, right - 1, top, Pen.Color);
    fillArea(*bitmap, left, bottom - 1, right - 1, bottom - 1, Pen.Color);
    fillArea(*bitmap, left, top, left, bottom - 1, Pen.Color);
    fillArea(*bitmap, right - 1, top, right - 1, bottom - 1, Pen.Color);
  }
}

void TCanvas::Draw(int X, int Y, const TBitmap& Source) noexcept {
  const std::int64_t left = std::max<std::int64_t>(X, 0), top = std::max<std::int64_t>(Y, 0);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t(X) + Source.Width(), bitmap->Width());
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(Y) + Source.Height(), bitmap->Height());
  if (left >= right || top >= bottom)
    return;
  const int count = int(right - left);
  for (std::int64_t y = top; y < bottom; ++y) {
    TColor* dest = bitmap->ScanLine(int(y)) + left;
    const TColor* source = Source.ScanLine(int(y - Y)) + (left - X);
    switch (CopyMode) {
    case SRCAND:
      combine(dest, source, count, [](TColor D, TColor S) { return D & S; });
      break;
    case SRCPAINT:
      combine(dest, source, count, [](TColor D, TColor S) { return D | S; });
      break;
    case SRCCOPY:
      std::copy_n(source, count, dest);
      break;
    }
  }
}

} // namespace stelvane
