#pragma once

#include "raster/Bitmap.h"
#include "scene/StereoOptions.h"

#include <array>
#include <cstdint>

namespace stelvane {

// Mixes the two eyes' colour pictures into one anaglyph for a pair of glasses: each output
// channel is a weighted sum of the six input channels, clipped. The left eye looks through
// LeftFilter (the glasses' first ink), the right one through RightFilter.
//   Optimised: the least-squares matrices Eric Dubois published (2009) for red/cyan,
//              green/magenta and amber/blue glasses, applied in linear light as he intends;
//              glasses without published matrices (red/blue) get Grey.
//   Colour:    the channels of the left filter from the left picture, the rest of the right
//              filter's from the right one.
//   HalfColour: as Colour, with the left picture's luminance in the left filter's channels.
//   Grey:      each picture's luminance in its filter's channels.
class AnaglyphMixer {
public:
  AnaglyphMixer(AnaglyphMethod Method, TColor LeftFilter, TColor RightFilter) noexcept;

  TColor operator()(TColor Left, TColor Right) const noexcept {
    std::int32_t sum[3] = {0, 0, 0};
    for (int input = 0; input < 3; ++input) {
      const Contribution& l = parts[std::size_t(input)][(Left >> (16 - 8 * input)) & 0xFFu];
      const Contribution& r = parts[std::size_t(3 + input)][(Right >> (16 - 8 * input)) & 0xFFu];
      for (int c = 0; c < 3; ++c)
        sum[c] += l.Out[c] + r.Out[c];
    }
    return RGB(encode(sum[0]), encode(sum[1]), encode(sum[2]));
  }
  // Out[i] = mix of Left[i] and Right[i], for i < Count.
  void MixRow(const TColor* Left, const TColor* Right, TColor* Out, int Count) const noexcept;

  using Matrix = std::array<std::array<float, 3>, 3>; // [output channel][input channel], 0..1
  static constexpr int One = 1 << 14;                 // 1.0 in the fixed point of the sums

private:
  // What one input channel's value adds to each output channel, in fixed point.
  struct Contribution {
    std::int32_t Out[4];
  };
  // operator() in vector instructions.
  TColor mix(TColor Left, TColor Right) const noexcept;
  std::uint8_t encode(std::int32_t Sum) const noexcept {
    return (*encoded)[std::size_t(Sum < 0 ? 0 : Sum > One ? One : Sum) >> 2];
  }
  using Encoding =
      std::array<std::uint8_t, One / 4 + 1>; // a clipped sum, a quarter step at a time, as a byte

  // [input: left R G B, right R G B][its value]
  std::array<std::array<Contribution, 256>, 6> parts{};
  const Encoding* encoded; // one of two tables made once: in linear light or not
};

} // namespace stelvane
