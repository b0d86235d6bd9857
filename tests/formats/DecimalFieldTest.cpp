#include "formats/DecimalField.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

// Splits Text at random places, Pieces at most.
std::vector<std::string> randomPieces(const std::string& Text, std::mt19937_64& Random, int Pieces) {
  std::vector<std::string> pieces;
  std::size_t at = 0;
  for (int i = 1; i < Pieces && at < Text.size(); ++i) {
    const std::size_t length = Random() % (Text.size() - at + 1);
    pieces.push_back(Text.substr(at, length));
    at += length;
  }
  pieces.push_back(Text.substr(at));
  return pieces;
}

// Feeds the pieces one after the other, as a stream would; Stop becomes the offset in the
// whole text where the grammar stopped, or its length.
TDecimalScan scanInPieces(const std::vector<std::string>& Pieces, int DecimalChar, std::size_t& Stop,
                          TSignificantDigits* Kept = nullptr) {
  TDecimalScanner scanner(DecimalChar, Kept);
  std::size_t offset = 0;
  Stop = std::string::npos;
  for (const std::string& piece : Pieces) {
    const char* end = piece.data() + piece.size();
    const char* stopped = scanner.Feed(piece.data(), end);
    if (stopped != end && Stop == std::string::npos)
      Stop = offset + std::size_t(stopped - piece.data());
    offset += piece.size();
  }
  if (Stop == std::string::npos)
    Stop = offset;
  return scanner.Finish();
}

TEST(DecimalScannerTest, PiecesReadAsTheWholeText) {
  std::mt19937_64 random(5);
  const std::string alphabet = "  0123456789000..eE+-x,";
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    const int length = int(random() % 14);
    for (int c = 0; c < length; ++c)
      text += alphabet[random() % alphabet.size()];
    if (i % 7 == 0)
      text = std::string(random() % 30, ' ') + std::string(random() % 30, '0') + text;
    const TDecimalScan whole = ScanDecimal(text.data(), text.data() + text.size(), '.');
    std::size_t stop = 0;
    const TDecimalScan pieces = scanInPieces(randomPieces(text, random, 1 + int(random() % 6)), '.', stop);
    SCOPED_TRACE("'" + text + "'");
    ASSERT_EQ(pieces.Valid, whole.Valid);
    ASSERT_EQ(stop, std::size_t(whole.End - text.data()));
    if (!whole.Valid)
      continue;
    ASSERT_EQ(pieces.Negative, whole.Negative);
    ASSERT_EQ(pieces.Truncated, whole.Truncated);
    ASSERT_EQ(pieces.Digits, whole.Digits);
    ASSERT_EQ(pieces.Mantissa, whole.Mantissa);
    ASSERT_EQ(pieces.Exponent, whole.Exponent);
  }
}

// Decimal digits of Text times Factor.
std::string times(const std::string& Text, unsigned Factor) {
  std::string result(Text.size(), '0');
  unsigned carry = 0;
  for (std::size_t i = Text.size(); i-- > 0;) {
    const unsigned d = unsigned(Text[i] - '0') * Factor + carry;
    result[i] = char('0' + d % 10);
    carry = d / 10;
  }
  for (; carry != 0; carry /= 10)
    result.insert(result.begin(), char('0' + carry % 10));
  return result;
}

// The exact digits of the midpoint between Value and the next larger double; the midpoint is
// 0.digits * 10^Power.
std::string midpointDigits(double Value, int& Power) {
  int exponent = 0;
  const double fraction = std::frexp(Value, &exponent); // Value = fraction * 2^exponent
  auto steps = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  int twos = exponent - 53 - 1; // midpoint = (2 * steps + 1) * 2^twos
  if (twos < -1075) {           // subnormal: the step is 2^-1074
    steps = static_cast<std::uint64_t>(std::ldexp(Value, 1074));
    twos = -1075;
  }
  std::string digits = std::to_string(2 * steps + 1);
  for (; twos > 0; --twos)
    digits = times(digits, 2);
  for (int i = twos; i < 0; ++i)
    digits = times(digits, 5); // 2^-1 = 5 * 10^-1
  Power = int(digits.size()) + twos;
  return digits;
}

double streamed(const std::string& Text, std::mt19937_64& Random) {
  TSignificantDigits kept;
  std::size_t stop = 0;
  const TDecimalScan scan = scanInPieces(randomPieces(Text, Random, 8), '.', stop, &kept);
  EXPECT_TRUE(scan.Valid);
  EXPECT_EQ(stop, Text.size());
  double value = 0;
  EXPECT_EQ(DecimalToDouble(scan, kept, value), TDecimalValue::dvNumber);
  return value;
}

// Rounding can hang on the 767th significant digit of a midpoint between two doubles; what
// lies beyond the kept digits still decides whether a number lies above it.
TEST(DecimalScannerTest, KeptDigitsRoundLikeTheWholeText) {
  std::mt19937_64 random(9);
  for (const double value : {1.0, 0.1, 3.0e-300, std::ldexp(1.0, -1022), std::ldexp(3.0, -1074),
                             std::ldexp(1.0, -1060), 1e300, 123456.789}) {
    const double next = std::nextafter(value, INFINITY);
    const double even = (std::bit_cast<std::uint64_t>(value) & 1) == 0 ? value : next;
    int power = 0;
    const std::string digits = midpointDigits(value, power);
    const std::string exponent = "e" + std::to_string(power);
    const std::string midpoint = "0." + digits + exponent;
    const struct {
      std::string text;
      double expected;
    } cases[] = {
        {midpoint, even},
        {"0." + digits + std::string(900, '0') + exponent, even},
        {"0." + digits + std::string(900, '0') + "1" + exponent, next},
        {"0." + digits.substr(0, digits.size() - 1) + "0" + std::string(900, '9') + exponent, value},
        {"  000.000" + digits + "e" + std::to_string(power + 3) + "  ", even},
    };
    for (const auto& c : cases) {
      double standard = 0;
      std::from_chars(c.text.data() + c.text.find_first_not_of(' '), c.text.data() + c.text.size(), standard);
      EXPECT_EQ(streamed(c.text, random), standard) << c.text.size();
      EXPECT_EQ(standard, c.expected);
    }
  }
}

} // namespace
} // namespace stelvane
