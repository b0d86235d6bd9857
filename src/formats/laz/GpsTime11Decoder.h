#pragma once

#include "formats/laz/IntegerDecoder.h"
#include "formats/laz/ItemDecoder.h"

namespace stelvane {

// The 8-byte GPS time (a double, coded as its 64-bit pattern), item version 2. Times are
// predicted as multiples of the last difference, in up to four interleaved sequences.
class TGpsTime11Decoder : public TItemDecoder {
public:
  static constexpr unsigned Size = 8;

  void Start(const std::uint8_t* Item) override;
  void Decode(TArithmeticDecoder& Decoder, std::uint8_t* Item) override;

private:
  // Symbols of the multiplier model beyond the multipliers -10 .. 500 themselves.
  static constexpr std::int32_t most = 500, least = -10;
  static constexpr std::uint32_t unchanged = most - least + 1, full = most - least + 2,
                                 symbols = most - least + 6;

  [[gnu::always_inline]] inline void decodeFull(TArithmeticDecoder& Decoder);
  void countExtreme(std::int32_t Diff);

  unsigned current = 0; // the sequence the last time belongs to
  unsigned newest = 0;  // the sequence started last
  std::uint64_t lastTime[4] = {};
  std::int32_t lastDiff[4] = {};
  std::int32_t extremeCount[4] = {};

  TSymbolModel multiplier{symbols};
  TSymbolModel zeroDiff{6};
  TIntegerDecoder time{32, 9};
};

} // namespace stelvane
