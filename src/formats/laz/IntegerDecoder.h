#pragma once

#include <cstdint>
#include <vector>

#include "formats/laz/ArithmeticDecoder.h"

namespace stelvane {

// Decodes integers coded as a correction to a prediction: first the correction's bit length k
// (one symbol model per context), then the correction itself within its k-bit range (the high
// bits by a model per k, the rest raw). Values wrap within the Bits-bit range.
class TIntegerDecoder {
public:
  // Integers of Bits bits (1 to 32), Contexts separate statistics for the bit lengths, and
  // models for the top BitsHigh bits of a correction.
  explicit TIntegerDecoder(unsigned Bits = 16, unsigned Contexts = 1, unsigned BitsHigh = 8);
  // Fresh statistics, as at the start of a chunk.
  void Reset() noexcept;

  // The integer predicted as Prediction, in statistics Context (below Contexts).
  [[gnu::always_inline]] std::int32_t Decode(TArithmeticDecoder& Decoder, std::int32_t Prediction,
                                             unsigned Context = 0) {
    std::uint32_t real =
        static_cast<std::uint32_t>(Prediction) + readCorrection(Decoder, fresh(bitLengths, Context));
    // Wrap into the range (a no-op at 32 bits, where the range is all of uint32).
    if (static_cast<std::int32_t>(real) < 0)
      real += range;
    else if (real >= range && range != 0)
      real -= range;
    return static_cast<std::int32_t>(real);
  }

  // The bit length k of the last correction, a context for what follows.
  unsigned K() const noexcept { return k; }

private:
  [[gnu::always_inline]] std::uint32_t readCorrection(TArithmeticDecoder& Decoder, TSymbolModel& BitLength) {
    k = Decoder.DecodeSymbol(BitLength);
    if (k == 0)
      return Decoder.DecodeBit(zeroCorrection);
    if (k >= 32)
      return static_cast<std::uint32_t>(smallest);
    std::uint32_t c = Decoder.DecodeSymbol(fresh(corrections, k - 1));
    if (k > bitsHigh) {
      const unsigned low = k - bitsHigh;
      c = (c << low) | Decoder.ReadBits(low);
    }
    // The k-bit code covers the corrections -(2^k - 1) .. -2^(k-1) and 2^(k-1) .. 2^k.
    if (c >= (1u << (k - 1)))
      return c + 1;
    return c - ((1u << k) - 1);
  }

  // Resetting every model at each chunk costs more than small chunks take to decode, and most
  // models are never used in a chunk: each is reset when first used after a Reset().
  struct TModels {
    std::vector<TSymbolModel> Models;
    std::uint64_t Current = 0; // bit i: Models[i] is reset since the last Reset()
  };
  static TSymbolModel& fresh(TModels& Set, unsigned Index) {
    if (!(Set.Current >> Index & 1)) [[unlikely]] {
      Set.Models[Index].Reset();
      Set.Current |= std::uint64_t(1) << Index;
    }
    return Set.Models[Index];
  }

  unsigned bitsHigh;
  std::uint32_t range;   // 2^Bits, 0 for 32 bits
  std::int32_t smallest; // the correction of bit length 32
  unsigned k = 0;
  TModels bitLengths;       // one per context, at most 64
  TBitModel zeroCorrection; // k = 0: the correction 0 or 1
  TModels corrections;      // k = 1 .. Bits
};

} // namespace stelvane
