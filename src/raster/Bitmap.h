#pragma once

#include <cstdint>
#include <vector>

namespace stelvane {

// A colour as 0x00RRGGBB: exactly 24 bits of red, green and blue.
using TColor = std::uint32_t;

constexpr TColor RGB(std::uint8_t R, std::uint8_t G, std::uint8_t B) {
  return (TColor(R) << 16) | (TColor(G) << 8) | TColor(B);
}

constexpr TColor clWhite = RGB(255, 255, 255);
constexpr TColor clBlack = RGB(0, 0, 0);
constexpr TColor clRed = RGB(255, 0, 0);
constexpr TColor clCyan = RGB(0, 255, 255);

// A W x H picture of 24-bit colours, one 32-bit word per pixel, rows top to bottom.
class TBitmap {
public:
  TBitmap() = default;
  TBitmap(int Width, int Height, TColor Fill = clWhite);

  int Width() const noexcept { return width; }
  int Height() const noexcept { return height; }
  // Resizes to Width x Height; every pixel becomes Fill. Negative sizes count as 0.
  void SetSize(int Width, int Height, TColor Fill = clWhite);

  bool Contains(int X, int Y) const noexcept {
    return static_cast<unsigned>(X) < static_cast<unsigned>(width) &&
           static_cast<unsigned>(Y) < static_cast<unsigned>(height);
  }
  // Pixel access without bounds check; the caller keeps (X, Y) inside.
  TColor Pixel(int X, int Y) const noexcept { return pixels[index(X, Y)]; }
  void SetPixel(int X, int Y, TColor Color) noexcept { pixels[index(X, Y)] = Color; }

  TColor* ScanLine(int Y) noexcept { return pixels.data() + index(0, Y); }
  const TColor* ScanLine(int Y) const noexcept { return pixels.data() + index(0, Y); }
  TColor* Data() noexcept { return pixels.data(); }
  const TColor* Data() const noexcept { return pixels.data(); }

  bool operator==(const TBitmap&) const = default;

private:
  std::size_t index(int X, int Y) const noexcept {
    return std::size_t(Y) * std::size_t(width) + std::size_t(X);
  }

  int width = 0;
  int height = 0;
  std::vector<TColor> pixels;
};

} // namespace stelvane
