#include "scene/AnaglyphMixer.h"

#include "scene/Glasses.h"

#include <algorithm>
#include <cmath>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace stelvane {

namespace {

using Matrix = AnaglyphMixer::Matrix;

struct PublishedPair {
  TColor LeftFilter;
  TColor RightFilter;
  Matrix Left;
  Matrix Right;
};

// "Conversion of a stereo pair to anaglyph with the least-squares projection method", E. Dubois.
constexpr PublishedPair Published[] = {
    {clRed,
     clCyan,
     {{{0.437f, 0.449f, 0.164f}, {-0.062f, -0.062f, -0.024f}, {-0.048f, -0.050f, -0.017f}}},
     {{{-0.011f, -0.032f, -0.007f}, {0.377f, 0.761f, 0.009f}, {-0.026f, -0.093f, 1.234f}}}},
    {RGB(0, 255, 0),
     RGB(255, 0, 255),
     {{{-0.062f, -0.158f, -0.039f}, {0.284f, 0.668f, 0.143f}, {-0.015f, -0.027f, 0.021f}}},
     {{{0.529f, 0.705f, 0.024f}, {-0.016f, -0.015f, -0.065f}, {0.009f, 0.075f, 0.937f}}}},
    {clAmber,
     clBlue,
     {{{1.062f, -0.205f, 0.299f}, {-0.026f, 0.908f, 0.068f}, {-0.038f, -0.173f, 0.022f}}},
     {{{-0.016f, -0.123f, -0.017f}, {0.006f, 0.062f, -0.017f}, {0.094f, 0.185f, 0.911f}}}},
};

constexpr float Luminance[3] = {0.299f, 0.587f, 0.114f};

bool passes(TColor Filter, int Channel) noexcept {
  return ((Filter >> (16 - 8 * Channel)) & 0xFFu) >= 128;
}

// Channel C of each output row takes the luminance of the picture where Filter passes C.
Matrix luminanceInto(TColor Filter) noexcept {
  Matrix m{};
  for (int c = 0; c < 3; ++c)
    if (passes(Filter, c))
      m[std::size_t(c)] = {Luminance[0], Luminance[1], Luminance[2]};
  return m;
}

// Channel C of the output is the picture's own channel C where Filter passes it.
Matrix ownChannels(TColor Filter, TColor Except = 0) noexcept {
  Matrix m{};
  for (int c = 0; c < 3; ++c)
    if (passes(Filter, c) && !passes(Except, c))
      m[std::size_t(c)][std::size_t(c)] = 1;
  return m;
}

// The light of each 8-bit sRGB value.
const std::array<double, 256>& linearValues() {
  static const std::array<double, 256> table = [] {
    std::array<double, 256> t{};
    for (std::size_t v = 0; v < t.size(); ++v) {
      const double c = double(v) / 255;
      t[v] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return t;
  }();
  return table;
}

// Sums back to bytes: in linear light through the sRGB curve, or as they are.
template <bool Light> const auto& encoding() {
  static const auto table = [] {
    std::array<std::uint8_t, AnaglyphMixer::One / 4 + 1> t{};
    for (std::size_t i = 0; i < t.size(); ++i) {
      const double l = double(i * 4) / AnaglyphMixer::One;
      const double v = !Light ? l : l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
      t[i] = std::uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    }
    return t;
  }();
  return table;
}

} // namespace

AnaglyphMixer::AnaglyphMixer(AnaglyphMethod Method, TColor LeftFilter, TColor RightFilter) noexcept {
  Matrix left{}, right{};
  bool linearLight = false;
  if (Method == AnaglyphMethod::Optimised) {
    for (const PublishedPair& p : Published) {
      if (p.LeftFilter == LeftFilter && p.RightFilter == RightFilter) {
        left = p.Left, right = p.Right, linearLight = true;
        break;
      }
      if (p.LeftFilter == RightFilter && p.RightFilter == LeftFilter) {
        // The same glasses worn the other way round: each eye's matrix follows its filter.
        left = p.Right, right = p.Left, linearLight = true;
        break;
      }
    }
    if (!linearLight)
      Method = AnaglyphMethod::Grey;
  }
  switch (Method) {
  case AnaglyphMethod::Colour:
    left = ownChannels(LeftFilter);
    right = ownChannels(RightFilter, LeftFilter);
    break;
  case AnaglyphMethod::HalfColour:
    left = luminanceInto(LeftFilter);
    right = ownChannels(RightFilter, LeftFilter);
    break;
  case AnaglyphMethod::Optimised: // the published matrices, set above
    break;
  case AnaglyphMethod::Grey:
    left = luminanceInto(LeftFilter);
    right = luminanceInto(RightFilter);
    for (int c = 0; c < 3; ++c)
      if (passes(LeftFilter, c))
        right[std::size_t(c)] = {0, 0, 0};
    break;
  }
  // Each input value's share of each output, worked out once: a pixel then costs table lookups.
  for (int input = 0; input < 6; ++input) {
    const Matrix& m = input < 3 ? left : right;
    const std::size_t k = std::size_t(input % 3);
    for (int v = 0; v < 256; ++v) {
      const double value = linearLight ? linearValues()[std::size_t(v)] : v / 255.0;
      for (std::size_t c = 0; c < 3; ++c)
        parts[std::size_t(input)][std::size_t(v)].Out[c] = std::int32_t(std::lround(m[c][k] * value * One));
    }
  }
  encoded = linearLight ? &encoding<true>() : &encoding<false>();
}

void AnaglyphMixer::MixRow(const TColor* Left, const TColor* Right, TColor* Out, int Count) const noexcept {
  if (Count <= 0)
    return;
  // Most neighbours repeat a pair (background, a point's plus): mix each new pair once.
  TColor lastLeft = ~Left[0], lastRight = 0, last = 0;
  for (int i = 0; i < Count; ++i) {
    if (Left[i] != lastLeft || Right[i] != lastRight) {
      lastLeft = Left[i], lastRight = Right[i];
      last = mix(lastLeft, lastRight);
    }
    Out[i] = last;
  }
}

TColor AnaglyphMixer::mix(TColor Left, TColor Right) const noexcept {
#if defined(__SSE2__)
  // The six contributions summed in one vector each, exactly as operator() sums them.
  const auto part = [&](int Input, TColor C) {
    const int shift = 16 - 8 * (Input % 3);
    return _mm_loadu_si128(
        reinterpret_cast<const __m128i*>(parts[std::size_t(Input)][(C >> shift) & 0xFFu].Out));
  };
  const __m128i sum =
      _mm_add_epi32(_mm_add_epi32(_mm_add_epi32(part(0, Left), part(1, Left)), part(2, Left)),
                    _mm_add_epi32(_mm_add_epi32(part(3, Right), part(4, Right)), part(5, Right)));
  const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi32(One);
  const __m128i low = _mm_andnot_si128(_mm_cmplt_epi32(sum, zero), sum);
  const __m128i over = _mm_cmpgt_epi32(low, one);
  const __m128i clipped =
      _mm_srli_epi32(_mm_or_si128(_mm_and_si128(over, one), _mm_andnot_si128(over, low)), 2);
  alignas(16) std::int32_t at[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(at), clipped);
  const Encoding& e = *encoded;
  return RGB(e[std::size_t(at[0])], e[std::size_t(at[1])], e[std::size_t(at[2])]);
#else
  return (*this)(Left, Right);
#endif
}

} // namespace stelvane
