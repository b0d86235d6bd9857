#include "raster/Bitmap.h"

#include <algorithm>

namespace stelvane {

TBitmap::TBitmap(int Width, int Height, TColor Fill) {
  SetSize(Width, Height, Fill);
}

void TBitmap::SetSize(int Width, int Height, TColor Fill) {
  width = std::max(Width, 0);
  height = std::max(Height, 0);
  pixels.assign(std::size_t(width) * std::size_t(height), Fill & 0xFFFFFFu);
}

} // namespace stelvane
