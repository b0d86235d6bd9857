#include "scene/DecimalField.h"

#include "scene/QuickDecimal.h"

#include <charconv>
#include <string>

namespace stelvane {

namespace {

constexpr int maxMantissaDigits = 19;              // 10^19 - 1 fits 64 bits
constexpr std::int64_t exponentLimit = 1000000000; // written exponents saturate here
constexpr std::uint64_t exactMantissaLimit = std::uint64_t(1) << 53;
constexpr int exactPowerLimit = 22; // 10^22 is the largest power of ten a double holds exactly

// Decimal exponents of the leading digit, in the form 0.ddd * 10^P.
constexpr std::int64_t extendedLimitP = 4933; // 10^4932 and up: beyond extended precision
constexpr std::int64_t doubleLimitP = 310;    // 10^309 and up: certainly beyond a double
constexpr std::int64_t zeroLimitP = -324;     // below 10^-324: rounds to zero

using decimal_detail::ExactPowersOfTen;
using decimal_detail::IsDigit;

inline void addDigit(TDecimalScan& Scan, unsigned Digit, bool Fraction) noexcept {
  if (Scan.Digits == 0 && Digit == 0) { // a leading zero only moves the point
    Scan.Exponent -= Fraction;
    return;
  }
  if (Scan.Digits < maxMantissaDigits) {
    Scan.Mantissa = Scan.Mantissa * 10 + Digit;
    ++Scan.Digits;
    Scan.Exponent -= Fraction;
  } else {
    Scan.Truncated |= Digit != 0;
    Scan.Exponent += !Fraction;
  }
}

// The correctly rounded value of a number too long or too large for the quick path: the
// significant digits are handed to from_chars as 0.ddd e P.
TDecimalValue convertExactly(const TDecimalScan& Scan, const char* First, int DecimalChar, double& Value) {
  const std::int64_t p = Scan.Exponent + Scan.Digits;
  if (p >= extendedLimitP)
    return TDecimalValue::dvOutOfRange;
  if (p >= doubleLimitP)
    return TDecimalValue::dvOverflow;
  if (p <= zeroLimitP) {
    Value = 0;
    return TDecimalValue::dvNumber;
  }
  std::string text = "0.";
  text.reserve(static_cast<std::size_t>(Scan.End - First) + 24);
  const char* c = First;
  while (c != Scan.End && (*c == ' ' || *c == '+' || *c == '-'))
    ++c;
  for (; c != Scan.End && (IsDigit(*c) || static_cast<unsigned char>(*c) == DecimalChar); ++c)
    if (IsDigit(*c) && (text.size() > 2 || *c != '0'))
      text += *c;
  text += 'e';
  char exponent[24];
  text.append(exponent, std::to_chars(exponent, exponent + sizeof exponent, p).ptr);
  const auto result = std::from_chars(text.data(), text.data() + text.size(), Value);
  if (result.ec == std::errc::result_out_of_range) {
    if (p > 0)
      return TDecimalValue::dvOverflow;
    Value = 0; // underflow passes quietly
  }
  return TDecimalValue::dvNumber;
}

} // namespace

TDecimalScan ScanDecimal(const char* First, const char* Last, int DecimalChar) noexcept {
  TDecimalScan scan;
  const char* c = First;
  while (c != Last && *c == ' ')
    ++c;
  if (c != Last && (*c == '+' || *c == '-'))
    scan.Negative = *c++ == '-';
  const char* digitsStart = c;
  for (; c != Last && IsDigit(*c); ++c)
    addDigit(scan, unsigned(*c - '0'), false);
  bool anyDigit = c != digitsStart;
  if (c != Last && static_cast<unsigned char>(*c) == DecimalChar) {
    const char* fractionStart = ++c;
    for (; c != Last && IsDigit(*c); ++c)
      addDigit(scan, unsigned(*c - '0'), true);
    anyDigit |= c != fractionStart;
  }
  if (!anyDigit) {
    scan.End = c;
    return scan;
  }
  if (c != Last && (*c == 'e' || *c == 'E')) {
    ++c;
    bool negativeExponent = false;
    if (c != Last && (*c == '+' || *c == '-'))
      negativeExponent = *c++ == '-';
    if (c == Last || !IsDigit(*c)) {
      scan.End = c;
      return scan;
    }
    std::int64_t exponent = 0;
    for (; c != Last && IsDigit(*c); ++c)
      if (exponent < exponentLimit)
        exponent = exponent * 10 + (*c - '0');
    scan.Exponent += negativeExponent ? -exponent : exponent;
  }
  while (c != Last && *c == ' ')
    ++c;
  scan.End = c;
  scan.Valid = true;
  return scan;
}

TDecimalValue DecimalToDouble(const TDecimalScan& Scan, const char* First, int DecimalChar, double& Value) {
  TDecimalValue result = TDecimalValue::dvNumber;
  if (Scan.Mantissa == 0) {
    Value = 0;
  } else if (!Scan.Truncated && Scan.Mantissa <= exactMantissaLimit && Scan.Exponent >= -exactPowerLimit &&
             Scan.Exponent <= exactPowerLimit) {
    // Both operands are exact, so one rounding gives the correctly rounded result.
    const double mantissa = static_cast<double>(Scan.Mantissa);
    Value = Scan.Exponent >= 0 ? mantissa * ExactPowersOfTen[Scan.Exponent]
                               : mantissa / ExactPowersOfTen[-Scan.Exponent];
  } else {
    result = convertExactly(Scan, First, DecimalChar, Value);
  }
  if (Scan.Negative)
    Value = -Value;
  return result;
}

} // namespace stelvane
