#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace stelvane {

namespace decimal_detail {

inline constexpr double ExactPowersOfTen[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr std::uint64_t IntegerPowersOfTen[9] = {1,      10,      100,      1000,     10000,
                                                        100000, 1000000, 10000000, 100000000};

inline bool IsDigit(char C) noexcept {
  return static_cast<unsigned char>(C - '0') < 10;
}

constexpr std::uint64_t eachByte(std::uint8_t Byte) noexcept {
  return 0x0101010101010101u * Byte;
}

// How many of the eight characters in Chunk (first character in the lowest byte) are digits
// before the first one that is not.
inline int LeadingDigits(std::uint64_t Chunk) noexcept {
  // Borrows and carries run towards later characters, so they cannot spoil the leading run.
  const std::uint64_t offset = Chunk - eachByte('0');
  const std::uint64_t nonDigits = ((offset + eachByte(0x76)) | offset) & eachByte(0x80);
  return nonDigits != 0 ? std::countr_zero(nonDigits) / 8 : 8;
}

// The value of the first Count (1 to 8) characters of Chunk, all digits.
inline std::uint32_t DigitsValue(std::uint64_t Chunk, int Count) noexcept {
  // Shifting the digits to the top puts zeros in front of them.
  std::uint64_t v = (Chunk - eachByte('0')) << (8 * (8 - Count));
  v = v * 10 + (v >> 8); // pairs
  v = (((v & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
       (((v >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
      32;
  return static_cast<std::uint32_t>(v);
}

// Adds the digits from C on to Mantissa, eight at a time; returns how many there were. Reads up
// to eight bytes past Last, which must be readable.
inline long DigitRun(const char*& C, const char* Last, std::uint64_t& Mantissa) noexcept {
  const char* start = C;
  if constexpr (std::endian::native == std::endian::little) {
    for (;;) {
      std::uint64_t chunk;
      std::memcpy(&chunk, C, sizeof chunk);
      int count = LeadingDigits(chunk);
      if (count > Last - C)
        count = static_cast<int>(Last - C);
      if (count == 0)
        break;
      Mantissa = Mantissa * IntegerPowersOfTen[count] + DigitsValue(chunk, count); // wraps past 19 digits
      C += count;
      if (count < 8)
        break;
    }
  } else {
    for (; C != Last && IsDigit(*C); ++C)
      Mantissa = Mantissa * 10 + unsigned(*C - '0');
  }
  return C - start;
}

} // namespace decimal_detail

// Bytes that must be readable after the text given to QuickDecimal.
inline constexpr std::size_t QuickDecimalSlack = 8;

// The common case of the decimal grammar, quickly: an optional sign and at most 19 digits with at
// most one separator, nothing else, and few enough digits for one exact division. Returns where
// the number ends, or nullptr to leave the text to the full grammar. [First, Last) must be
// followed by QuickDecimalSlack readable bytes.
inline const char* QuickDecimal(const char* First, const char* Last, int DecimalChar,
                                double& Value) noexcept {
  using namespace decimal_detail;
  const char* c = First;
  bool negative = false;
  if (c != Last) { // without a branch on the sign, which data give in no foreseeable order
    negative = *c == '-';
    c += negative | (*c == '+');
  }
  std::uint64_t mantissa = 0;
  long count = DigitRun(c, Last, mantissa);
  long fraction = 0;
  if (c != Last && static_cast<unsigned char>(*c) == DecimalChar) {
    ++c;
    fraction = DigitRun(c, Last, mantissa);
    count += fraction;
  }
  if (count == 0 || count > 19 || fraction > 22 || mantissa > (std::uint64_t(1) << 53))
    return nullptr;
  // Both operands are exact, so the one rounding of the division gives the nearest double.
  double value = static_cast<double>(mantissa);
  if (fraction != 0)
    value /= ExactPowersOfTen[fraction];
  Value = std::bit_cast<double>(std::bit_cast<std::uint64_t>(value) | std::uint64_t(negative) << 63);
  return c;
}

} // namespace stelvane
