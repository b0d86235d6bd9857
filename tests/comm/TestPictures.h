#pragma once

#include "raster/Bitmap.h"

#include <cstdint>
#include <vector>

namespace stelvane::testpictures {

// A smooth colour ramp: JPEG keeps it close, so decoded pixels can be compared with a tolerance.
inline TBitmap GradientPicture(int Width, int Height) {
  TBitmap Picture(Width, Height);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      Picture.SetPixel(X, Y, RGB(std::uint8_t(X * 255 / Width), std::uint8_t(Y * 255 / Height), 128));
  return Picture;
}

// The offset of the first JPEG marker FF Code, or Data.size() when absent.
inline std::size_t FindMarker(const std::vector<std::uint8_t>& Data, std::uint8_t Code) {
  for (std::size_t I = 0; I + 1 < Data.size(); ++I)
    if (Data[I] == 0xFF && Data[I + 1] == Code)
      return I;
  return Data.size();
}

} // namespace stelvane::testpictures
