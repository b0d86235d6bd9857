#pragma once

#include <cstdint>

namespace stelvane {

// Contexts from a point's number of returns n and return number r, indexed [n][r]: which kind
// of return it is, a context for the coordinate differences.
extern const std::uint8_t ReturnKind8[8][8];    // 3-bit counts of point formats 0 to 5
extern const std::uint8_t ReturnKind16[16][16]; // 4-bit counts of point formats 6 to 10

// How far return r is from the last of n, capped at 7: a context for heights.
inline unsigned ReturnLevel(unsigned N, unsigned R) noexcept {
  const unsigned distance = N > R ? N - R : R - N;
  return distance < 7 ? distance : 7;
}

// The context of a coordinate from the bit length K of the corrections before it: pairs of
// lengths share one, and lengths from Most on share the last.
inline unsigned BitLengthContext(unsigned K, unsigned Most) noexcept {
  return K < Most ? K & ~1u : Most;
}

} // namespace stelvane
