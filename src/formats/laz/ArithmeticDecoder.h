#pragma once

#include <cstdint>
#include <cstring>

#include "formats/laz/ArithmeticModels.h"

namespace stelvane {

// The range decoder of LASzip's entropy coding: a 32-bit interval narrowed by each decision and
// widened a byte at a time. Every decode depends on the one before, which is what bounds the
// speed of one chunk. Reading past the end of its bytes throws EFormatError.
class TArithmeticDecoder {
public:
  // Starts on the bytes [Begin, End), which must outlive the decoding.
  void Start(const std::uint8_t* Begin, const std::uint8_t* End);

  // Hot paths are forced inline, so that a caller that copies the decoder into a local keeps its
  // state in registers from one decision to the next instead of storing and reloading it.
#define STELVANE_HOT [[gnu::always_inline]] inline

  STELVANE_HOT std::uint32_t DecodeBit(TBitModel& Model) {
    const std::uint32_t x = Model.Bit0Probability * (length >> TBitModel::LengthShift);
    const std::uint32_t bit = value >= x;
    if (bit == 0) {
      length = x;
      ++Model.Bit0Count;
    } else {
      value -= x;
      length -= x;
    }
    renormalize();
    if (--Model.BitsUntilUpdate == 0)
      Model.Update();
    return bit;
  }

  STELVANE_HOT std::uint32_t DecodeSymbol(TSymbolModel& Model) {
    // The symbol whose share of the interval holds value: the table narrows it down to a few.
    std::uint32_t y = length;
    length >>= TSymbolModel::LengthShift;
    const std::uint32_t scaled = value / length;
    const std::uint32_t t = scaled >> Model.TableShift;
    std::uint32_t symbol = Model.DecoderTable[t];
    std::uint32_t n = Model.DecoderTable[t + 1] + 1;
    while (n > symbol + 1) {
      const std::uint32_t k = (symbol + n) >> 1;
      if (Model.Distribution[k] > scaled)
        n = k;
      else
        symbol = k;
    }
    const std::uint32_t x = Model.Distribution[symbol] * length;
    if (symbol != Model.LastSymbol)
      y = Model.Distribution[symbol + 1] * length;
    value -= x;
    length = y - x;
    renormalize();
    ++Model.SymbolCount[symbol];
    if (--Model.SymbolsUntilUpdate == 0)
      Model.Update();
    return symbol;
  }

  // Bits (1 to 32) raw bits, of equal probability.
  STELVANE_HOT std::uint32_t ReadBits(unsigned Bits) {
    if (Bits > 19) {
      const std::uint32_t low = ReadShort();
      return (readEqual(Bits - 16) << 16) | low; // at most 16 bits left
    }
    return readEqual(Bits);
  }
  STELVANE_HOT std::uint32_t ReadShort() {
    return readEqual(16);
  }
  STELVANE_HOT std::uint32_t ReadInt() {
    const std::uint32_t low = ReadShort();
    return (ReadShort() << 16) | low;
  }
  std::uint64_t ReadInt64() {
    const std::uint64_t low = ReadInt();
    return (std::uint64_t(ReadInt()) << 32) | low;
  }

private:
  static constexpr std::uint32_t minLength = 0x01000000;
  // Writers end a stream with a few zero bytes so that the decoder never needs more; a few are
  // supplied for writers that leave them out, and no more, so garbage cannot go on forever.
  static constexpr unsigned mostOverrun = 4;

  STELVANE_HOT std::uint32_t readEqual(unsigned Bits) {
    const std::uint32_t symbol = value / (length >>= Bits);
    value -= length * symbol;
    renormalize();
    return symbol;
  }

  // Widens the interval to at least minLength by shifting in whole bytes: as many as the
  // length's leading zero bytes, taken at once without a data-dependent branch.
  STELVANE_HOT void renormalize() {
    const unsigned bytes = static_cast<unsigned>(__builtin_clz(length | 1)) >> 3; // 0 to 3
    if (end - next >= 4) [[likely]] {
      std::uint32_t word;
      std::memcpy(&word, next, 4);
      const std::uint64_t ahead = __builtin_bswap32(word);
      const unsigned bits = 8 * bytes;
      value = static_cast<std::uint32_t>((std::uint64_t(value) << bits) | (ahead >> (32 - bits)));
      length <<= bits;
      next += bytes;
      return;
    }
    for (unsigned i = 0; i < bytes; ++i) {
      value = (value << 8) | nextByte();
      length <<= 8;
    }
  }

  STELVANE_HOT std::uint32_t nextByte() {
    if (next != end) [[likely]]
      return *next++;
    // Static, so that the decoder's address does not escape even on this path.
    if (++overrun > mostOverrun)
      runsPast();
    return 0;
  }
  [[noreturn, gnu::cold]] static void runsPast();
#undef STELVANE_HOT

  const std::uint8_t* next = nullptr;
  const std::uint8_t* end = nullptr;
  std::uint32_t value = 0; // always below length
  std::uint32_t length = 0;
  unsigned overrun = 0; // zero bytes supplied past the end
};

} // namespace stelvane
