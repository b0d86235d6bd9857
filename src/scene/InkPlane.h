#pragma once

#include "raster/ClippedLine.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace stelvane {

// Which eyes have inked each pixel of a Width x Height picture, two bits a pixel: RedEye and
// CyanEye. Inking only ever sets bits, so planes filled by different threads merge by OR in any
// order. Rows are padded to whole tiles of TileWidth pixels, one 32-bit word a tile row; a few bytes
// after the last row let a 64-bit write start anywhere in it.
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

  class Brush;
  // A view of the plane for drawing loops.
  Brush Draw() noexcept;

private:
  // Pixel P's two bits lie in byte P / 4.
  const std::uint8_t* bytes() const noexcept { return reinterpret_cast<const std::uint8_t*>(words.data()); }
  unsigned get(std::ptrdiff_t P) const noexcept { return (bytes()[P >> 2] >> ((P & 3) * 2)) & 3u; }

  int width;
  int height;
  std::ptrdiff_t stride;
  std::vector<std::uint32_t> words;
};

// What the drawing loops write through: the plane's geometry by value. Copied into a loop's locals
// it stays in registers, where the plane's own members would be reloaded after every byte written
// (a byte store may alias anything). Eye is RedEye or CyanEye.
class InkPlane::Brush {
public:
  Brush(std::uint8_t* Bytes, int Width, int Height, std::ptrdiff_t Stride) noexcept
      : bytes(Bytes), stride(Stride), byteStride(Stride / 4), width(Width), height(Height),
        innerWidth(Width > 2 ? unsigned(Width - 2) : 0), innerHeight(Height > 2 ? unsigned(Height - 2) : 0) {}

  // The plus of five pixels around (X, Y), clipped.
  template <unsigned Eye> void Dot(int X, int Y) const noexcept {
    if (unsigned(X) - 1u < innerWidth && unsigned(Y) - 1u < innerHeight) {
      plus<Eye>(std::ptrdiff_t(Y) * stride + X);
    } else if (X >= -1 && Y >= -1 && X <= width && Y <= height) {
      Pixel<Eye>(X, Y);
      Pixel<Eye>(X - 1, Y);
      Pixel<Eye>(X + 1, Y);
      Pixel<Eye>(X, Y - 1);
      Pixel<Eye>(X, Y + 1);
    }
  }

  // Both eyes' pluses of one point, which share row Y.
  void StereoDot(int RedX, int CyanX, int Y) const noexcept {
    if (unsigned(Y) - 1u < innerHeight && unsigned(RedX) - 1u < innerWidth &&
        unsigned(CyanX) - 1u < innerWidth) {
      const std::ptrdiff_t row = std::ptrdiff_t(Y) * stride;
      // Centres at most 26 pixels apart: both pluses' rows fit in the 64-bit word that starts at the
      // byte of the leftmost pixel. Which eye is left varies with depth, so no branch on it.
      if (unsigned(RedX - CyanX + 26) <= 52u) {
        const int first = (std::min(RedX, CyanX) - 1) & ~3;
        nearPluses(row + first, unsigned(RedX - first), unsigned(CyanX - first));
      } else {
        plus<RedEye>(row + RedX);
        plus<CyanEye>(row + CyanX);
      }
    } else {
      Dot<RedEye>(RedX, Y);
      Dot<CyanEye>(CyanX, Y);
    }
  }

  template <unsigned Eye> void Pixel(int X, int Y) const noexcept {
    if (unsigned(X) < unsigned(width) && unsigned(Y) < unsigned(height))
      set<Eye>(std::ptrdiff_t(Y) * stride + X);
  }

  // The line from (X0, Y0) up to, not including, (X1, Y1), by the rules of TraceClippedLine.
  template <unsigned Eye> void Line(int X0, int Y0, int X1, int Y1) const noexcept {
    TraceClippedLine(width, height, stride, X0, Y0, X1, Y1, [this](std::ptrdiff_t P) { set<Eye>(P); });
  }

private:
  // Pixel P's two bits lie in byte P / 4. Eye's bits for each place of a pixel in its byte: a table rather
  // than a shift by a variable count, which ties up the processor's count register.
  template <unsigned Eye>
  static constexpr std::uint8_t eyeBits[4] = {std::uint8_t(Eye), std::uint8_t(Eye << 2),
                                              std::uint8_t(Eye << 4), std::uint8_t(Eye << 6)};

  // The bits of a plus's centre row, pixels P - 1 to P + 1, in the 32-bit word that starts a byte
  // before P's own, for each place of P in its byte.
  template <unsigned Eye>
  static constexpr std::uint32_t centreBits[4] = {(Eye * 0x15u) << 6, (Eye * 0x15u) << 8, (Eye * 0x15u) << 10,
                                                  (Eye * 0x15u) << 12};

  // Eye's bits for a run of Pixels (1 or 3) centred C pixels into a 64-bit word, for C from 1 to 30.
  template <unsigned Eye, int Pixels> static constexpr std::array<std::uint64_t, 32> nearBitsFor() noexcept {
    std::array<std::uint64_t, 32> bits{};
    for (int c = 1; c < 31; ++c)
      for (int p = c - Pixels / 2; p <= c + Pixels / 2; ++p)
        bits[std::size_t(c)] |= std::uint64_t(Eye) << 2 * p;
    return bits;
  }
  template <unsigned Eye, int Pixels>
  alignas(64) static constexpr std::array<std::uint64_t, 32> nearBits = nearBitsFor<Eye, Pixels>();

  template <unsigned Eye> void set(std::ptrdiff_t P) const noexcept { bytes[P >> 2] |= eyeBits<Eye>[P & 3]; }

  // The plus around pixel P, which lies at least one pixel inside every edge. Rows are whole bytes
  // apart, so the pixels above and below share P's bit place.
  template <unsigned Eye> void plus(std::ptrdiff_t P) const noexcept {
    std::uint8_t* const at = bytes + (P >> 2);
    const std::uint8_t bits = eyeBits<Eye>[P & 3];
    at[-byteStride] |= bits;
    at[byteStride] |= bits;
    std::uint32_t word;
    std::memcpy(&word, at - 1, sizeof word);
    word |= centreBits<Eye>[P & 3];
    std::memcpy(at - 1, &word, sizeof word);
  }

  // Both eyes' pluses whose centres lie Red and Cyan pixels after pixel First, which starts a byte, and
  // whose rows fit in the 64-bit word there: one read-modify-write a row. Separate writes of the two
  // would overlap in part, and a load that overlaps an earlier store in part waits for it to retire.
  void nearPluses(std::ptrdiff_t First, unsigned Red, unsigned Cyan) const noexcept {
    std::uint8_t* const at = bytes + (First >> 2);
    const std::uint64_t ends = nearBits<RedEye, 1>[Red] | nearBits<CyanEye, 1>[Cyan];
    const std::uint64_t centre = nearBits<RedEye, 3>[Red] | nearBits<CyanEye, 3>[Cyan];
    orWord(at - byteStride, ends);
    orWord(at, centre);
    orWord(at + byteStride, ends);
  }

  static void orWord(std::uint8_t* At, std::uint64_t Bits) noexcept {
    std::uint64_t word;
    std::memcpy(&word, At, sizeof word);
    word |= Bits;
    std::memcpy(At, &word, sizeof word);
  }

  std::uint8_t* bytes;
  std::ptrdiff_t stride;
  std::ptrdiff_t byteStride; // bytes from one row to the next
  int width;
  int height;
  unsigned innerWidth;  // columns 1..Width-2, where a plus needs no clipping
  unsigned innerHeight; // rows 1..Height-2
};

inline InkPlane::Brush InkPlane::Draw() noexcept {
  return Brush(reinterpret_cast<std::uint8_t*>(words.data()), width, height, stride);
}

} // namespace stelvane
