#pragma once

#include <cstdint>

#include "formats/laz/ArithmeticModels.h"

namespace stelvane {

// The range decoder of LASzip's entropy coding: a 32-bit interval narrowed by each decision and
// widened a byte at a time. Every decode depends on the one before, which is what bounds the
// speed of one chunk. Reading past the end of its bytes throws EFormatError.
class TArithmeticDecoder {
public:
  // Starts on the bytes [Begin, End), which must outlive the decoding.
  void Start(const std::uint8_t* Begin, const std::uint8_t* End);

  std::uint32_t DecodeBit(TBitModel& Model) {
    const std::uint32_t x = Model.Bit0Probability * (length >> TBitModel::LengthShift);
    const std::uint32_t bit = value >= x;
    if (bit == 0) {
      length = x;
      ++Model.Bit0Count;
    } else {
      value -= x;
      length -= x;
    }
    if (length < minLength)
      renormalize();
    if (--Model.BitsUntilUpdate == 0)
      Model.Update();
    return bit;
  }

  std::uint32_t DecodeSymbol(TSymbolModel& Model) {
    std::uint32_t symbol;
    std::uint32_t x;
    std::uint32_t y = length;
    if (Model.TableSize != 0) {
      length >>= TSymbolModel::LengthShift;
      const std::uint32_t scaled = value / length;
      const std::uint32_t t = scaled >> Model.TableShift;
      symbol = Model.DecoderTable[t];
      std::uint32_t n = Model.DecoderTable[t + 1] + 1;
      while (n > symbol + 1) {
        const std::uint32_t k = (symbol + n) >> 1;
        if (Model.Distribution[k] > scaled)
          n = k;
        else
          symbol = k;
      }
      x = Model.Distribution[symbol] * length;
      if (symbol != Model.LastSymbol)
        y = Model.Distribution[symbol + 1] * length;
    } else {
      x = symbol = 0;
      length >>= TSymbolModel::LengthShift;
      std::uint32_t n = Model.Symbols;
      std::uint32_t k = n >> 1;
      do {
        const std::uint32_t z = length * Model.Distribution[k];
        if (z > value) {
          n = k;
          y = z;
        } else {
          symbol = k;
          x = z;
        }
      } while ((k = (symbol + n) >> 1) != symbol);
    }
    value -= x;
    length = y - x;
    if (length < minLength)
      renormalize();
    ++Model.SymbolCount[symbol];
    if (--Model.SymbolsUntilUpdate == 0)
      Model.Update();
    return symbol;
  }

  // Bits (1 to 32) raw bits, of equal probability.
  std::uint32_t ReadBits(unsigned Bits) {
    if (Bits > 19) {
      const std::uint32_t low = ReadShort();
      return (ReadBits(Bits - 16) << 16) | low;
    }
    return readEqual(Bits);
  }
  std::uint32_t ReadShort() { return readEqual(16); }
  std::uint32_t ReadInt() {
    const std::uint32_t low = ReadShort();
    return (ReadShort() << 16) | low;
  }
  std::uint64_t ReadInt64() {
    const std::uint64_t low = ReadInt();
    return (std::uint64_t(ReadInt()) << 32) | low;
  }

private:
  static constexpr std::uint32_t minLength = 0x01000000;

  std::uint32_t readEqual(unsigned Bits) {
    const std::uint32_t symbol = value / (length >>= Bits);
    value -= length * symbol;
    if (length < minLength)
      renormalize();
    return symbol;
  }

  void renormalize() {
    do
      value = (value << 8) | nextByte();
    while ((length <<= 8) < minLength);
  }

  std::uint32_t nextByte() {
    if (next != end) [[likely]]
      return *next++;
    return pastEnd();
  }
  std::uint32_t pastEnd();

  const std::uint8_t* next = nullptr;
  const std::uint8_t* end = nullptr;
  std::uint32_t value = 0;  // always below length
  std::uint32_t length = 0;
  unsigned overrun = 0; // zero bytes supplied past the end
};

} // namespace stelvane
