#include "raster/ClippedLine.h"

namespace stelvane {

void DrawClippedLine(TBitmap& Target, int X0, int Y0, int X1, int Y1, TColor Color) noexcept {
  TColor* const pixels = Target.Data();
  TraceClippedLine(Target.Width(), Target.Height(), Target.Width(), X0, Y0, X1, Y1,
                   [pixels, Color](std::ptrdiff_t Pixel) { pixels[Pixel] = Color; });
}

} // namespace stelvane
