#include "scene/InkPlane.h"

#include <algorithm>

namespace stelvane {

InkPlane::InkPlane(int Width, int Height)
    : width(std::max(Width, 0)), height(std::max(Height, 0)),
      stride((std::ptrdiff_t(width) + TileWidth - 1) / TileWidth * TileWidth),
      words(std::size_t(stride / TileWidth) * std::size_t(height) + 2) {}

// Copies for processors with 512-bit and 256-bit vectors beside the baseline one; the loader picks
// one at start.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#endif
void InkPlane::Brush::StereoDots(const std::int32_t* RedX, const std::int32_t* CyanX, const std::int32_t* Y,
                                 const std::uint8_t* Drawable, int Count) const noexcept {
  // Where each point's pluses go and which bits they set, in straight loops that run as vector
  // instructions, then only the writes one point at a time. Points that are not drawable may hold
  // any coordinates: their places are computed, never used.
  constexpr int Run = 64;
  alignas(64) std::int64_t at[Run];
  alignas(64) std::uint64_t ends[Run];
  alignas(64) std::uint64_t centres[Run];
  alignas(64) std::uint8_t fast[Run];
  const std::int64_t rowBytes = std::int32_t(byteStride);
  // The eyes' bits as values the compiler cannot fold: it vectorizes a shift of a variable by a
  // variable, but not one of a constant.
  volatile std::uint64_t eyes[2] = {RedEye, CyanEye};
  const std::uint64_t redBit = eyes[0], cyanBit = eyes[1];
  for (int from = 0; from < Count; from += Run) {
    const int n = std::min(Run, Count - from);
    const std::int32_t *red = RedX + from, *cyan = CyanX + from, *row = Y + from;
    const std::uint8_t* const drawable = Drawable + from;
    // Apart from the loop below: a mix of byte and 64-bit values would not vectorize.
    for (int k = 0; k < n; ++k) {
      const unsigned r = unsigned(red[k]), c = unsigned(cyan[k]), y = unsigned(row[k]);
      fast[k] =
          drawable[k] & (y - 1u < innerHeight) & (r - 1u < innerWidth) & (c - 1u < innerWidth) & near(r, c);
    }
    for (int k = 0; k < n; ++k) {
      const unsigned first = firstOfNear(red[k], cyan[k]);
      at[k] = std::int64_t(row[k]) * rowBytes + (std::int32_t(first) >> 2);
      ends[k] = nearEnds(redBit, cyanBit, unsigned(red[k]) - first, unsigned(cyan[k]) - first);
      centres[k] = nearCentres(ends[k]);
    }
    // Locals: the plane's members would be reloaded after every write, which may alias them.
    std::uint8_t* const plane = bytes;
    const std::ptrdiff_t rowStep = byteStride;
    for (int k = 0; k < n; ++k)
      if (fast[k])
        nearPluses(plane + at[k], rowStep, ends[k], centres[k]);
      else if (drawable[k])
        StereoDot(red[k], cyan[k], row[k]);
  }
}

} // namespace stelvane
