#include "formats/laz/IntegerDecoder.h"

#include <limits>

namespace stelvane {

TIntegerDecoder::TIntegerDecoder(unsigned Bits, unsigned Contexts, unsigned BitsHigh) : bitsHigh(BitsHigh) {
  const unsigned correctionBits = Bits >= 32 ? 32 : Bits;
  range = correctionBits >= 32 ? 0 : 1u << correctionBits;
  smallest = correctionBits >= 32 ? std::numeric_limits<std::int32_t>::min() : -static_cast<std::int32_t>(range / 2);
  bitLengths.reserve(Contexts);
  for (unsigned i = 0; i < Contexts; ++i)
    bitLengths.emplace_back(correctionBits + 1);
  corrections.reserve(correctionBits);
  for (unsigned i = 1; i <= correctionBits; ++i)
    corrections.emplace_back(i <= bitsHigh ? 1u << i : 1u << bitsHigh);
}

void TIntegerDecoder::Reset() noexcept {
  for (TSymbolModel& model : bitLengths)
    model.Reset();
  zeroCorrection.Reset();
  for (TSymbolModel& model : corrections)
    model.Reset();
}

} // namespace stelvane
