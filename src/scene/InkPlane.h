#pragma once

#include "raster/ClippedLine.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace stelvane {

// Which eyes have inked each pixel of a Width x Height picture, two bits a pixel: RedEye and
// CyanEye. Inking only ever sets bits, so planes filled by different threads merge by OR in any
// order. Rows are padded to whole tiles of TileWidth pixels, one 32-bit word a tile row.
class InkPlane {
public:
  static constexpr unsigned RedEye = 1;
  static constexpr unsigned CyanEye = 2;
  static constexpr int TileWidth = 16;

  InkPlane(int Width, int Height);

  int Width() const noexcept { return width; }
  int Height() const noexcept { return height; }
  // Pixels from one row to the next; a multiple of TileWidth.
  std::ptrdiff_t Stride() const noexcept { return stride; }
  // One 32-bit word holds one tile's row; Y * Stride() / TileWidth + TileX is its index.
  std::uint32_t* Words() noexcept { return words.data(); }
  const std::uint32_t* Words() const noexcept { return words.data(); }
  // The eyes that inked pixel (X, Y), which must lie inside.
  unsigned At(int X, int Y) const noexcept { return get(std::ptrdiff_t(Y) * stride + X); }

  // The plus of five pixels around (X, Y), clipped.
  void Dot(int X, int Y, unsigned Eye) noexcept {
    if (X >= 1 && Y >= 1 && X < width - 1 && Y < height - 1) {
      const std::ptrdiff_t p = std::ptrdiff_t(Y) * stride + X;
      set(p - stride, Eye);
      setThree(p - 1, Eye);
      set(p + stride, Eye);
    } else if (X >= -1 && Y >= -1 && X <= width && Y <= height) {
      Pixel(X, Y, Eye);
      Pixel(X - 1, Y, Eye);
      Pixel(X + 1, Y, Eye);
      Pixel(X, Y - 1, Eye);
      Pixel(X, Y + 1, Eye);
    }
  }

  void Pixel(int X, int Y, unsigned Eye) noexcept {
    if (unsigned(X) < unsigned(width) && unsigned(Y) < unsigned(height))
      set(std::ptrdiff_t(Y) * stride + X, Eye);
  }

  // The line from (X0, Y0) up to, not including, (X1, Y1), by the rules of TraceClippedLine.
  void Line(int X0, int Y0, int X1, int Y1, unsigned Eye) noexcept {
    std::uint8_t* const data = bytes();
    TraceClippedLine(width, height, stride, X0, Y0, X1, Y1,
                     [data, Eye](std::ptrdiff_t P) { data[P >> 2] |= std::uint8_t(Eye << ((P & 3) * 2)); });
  }

private:
  // Pixel P's two bits lie in byte P / 4.
  std::uint8_t* bytes() noexcept { return reinterpret_cast<std::uint8_t*>(words.data()); }
  const std::uint8_t* bytes() const noexcept { return reinterpret_cast<const std::uint8_t*>(words.data()); }
  unsigned get(std::ptrdiff_t P) const noexcept { return (bytes()[P >> 2] >> ((P & 3) * 2)) & 3u; }
  void set(std::ptrdiff_t P, unsigned Eye) noexcept { bytes()[P >> 2] |= std::uint8_t(Eye << ((P & 3) * 2)); }
  // Pixels P, P + 1 and P + 2 of one row, in one 16-bit read-modify-write.
  void setThree(std::ptrdiff_t P, unsigned Eye) noexcept {
    std::uint8_t* at = bytes() + (P >> 2);
    std::uint16_t word;
    std::memcpy(&word, at, sizeof word);
    word |= std::uint16_t((Eye * 0x15u) << ((P & 3) * 2));
    std::memcpy(at, &word, sizeof word);
  }

  int width;
  int height;
  std::ptrdiff_t stride;
  std::vector<std::uint32_t> words;
};

} // namespace stelvane
