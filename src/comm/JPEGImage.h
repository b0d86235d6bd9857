#pragma once

#include "common/Errors.h"
#include "raster/Bitmap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace stelvane {

// JPEG data that cannot be decoded, or a picture that cannot be encoded.
class EJPEGError : public EStelvaneError {
public:
  using EStelvaneError::EStelvaneError;
};

// A picture held both as JPEG file data and as the bitmap that data decodes to.
class TJPEGImage {
public:
  // Larger pictures are refused before any pixel memory is taken: a few bytes of JPEG header can
  // declare up to 65500 x 65500 pixels.
  static constexpr std::int64_t MaxPixels = std::int64_t(1) << 25;

  // Decodes Data; throws EJPEGError unless it is a complete, intact JPEG file of at most MaxPixels.
  static TJPEGImage FromData(std::vector<std::uint8_t> Data);
  // Encodes a non-empty Picture at Quality 1..100; Bitmap() is then what the data decodes to.
  static TJPEGImage FromBitmap(const TBitmap& Picture, int Quality = 90);

  const std::vector<std::uint8_t>& Data() const noexcept { return data; }
  const TBitmap& Bitmap() const noexcept { return bitmap; }
  int Width() const noexcept { return bitmap.Width(); }
  int Height() const noexcept { return bitmap.Height(); }

private:
  TJPEGImage(std::vector<std::uint8_t> Data, TBitmap Picture)
      : data(std::move(Data)), bitmap(std::move(Picture)) {}

  std::vector<std::uint8_t> data;
  TBitmap bitmap;
};

} // namespace stelvane
