#include "formats/DecimalField.h"

#include "formats/QuickDecimal.h"

#include <charconv>
#include <optional>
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

// The correctly rounded value of a number too long or too large for the quick path. Digits
// holds "0." and the significant digits; from_chars reads them as 0.ddd e P.
TDecimalValue convertExactly(const TDecimalScan& Scan, std::string& Digits, double& Value) {
  const std::int64_t p = Scan.Exponent + Scan.Digits;
  if (p >= extendedLimitP)
    return TDecimalValue::dvOutOfRange;
  if (p >= doubleLimitP)
    return TDecimalValue::dvOverflow;
  if (p <= zeroLimitP) {
    Value = 0;
    return TDecimalValue::dvNumber;
  }
  Digits += 'e';
  char exponent[24];
  Digits.append(exponent, std::to_chars(exponent, exponent + sizeof exponent, p).ptr);
  const auto result = std::from_chars(Digits.data(), Digits.data() + Digits.size(), Value);
  if (result.ec == std::errc::result_out_of_range) {
    if (p > 0)
      return TDecimalValue::dvOverflow;
    Value = 0; // underflow passes quietly
  }
  return TDecimalValue::dvNumber;
}

// The significant digits of the text [First, Scan.End), after "0.".
std::string significantDigits(const TDecimalScan& Scan, const char* First, int DecimalChar) {
  std::string text = "0.";
  text.reserve(static_cast<std::size_t>(Scan.End - First) + 24);
  const char* c = First;
  while (c != Scan.End && (*c == ' ' || *c == '+' || *c == '-'))
    ++c;
  for (; c != Scan.End && (IsDigit(*c) || static_cast<unsigned char>(*c) == DecimalChar); ++c)
    if (IsDigit(*c) && (text.size() > 2 || *c != '0'))
      text += *c;
  return text;
}

// The quick conversion where it is exact; nullopt where the digits are needed.
std::optional<double> convertQuickly(const TDecimalScan& Scan) {
  if (Scan.Mantissa == 0)
    return 0.0;
  if (Scan.Truncated || Scan.Mantissa > exactMantissaLimit || Scan.Exponent < -exactPowerLimit ||
      Scan.Exponent > exactPowerLimit)
    return std::nullopt;
  // Both operands are exact, so one rounding gives the correctly rounded result.
  const double mantissa = static_cast<double>(Scan.Mantissa);
  return Scan.Exponent >= 0 ? mantissa * ExactPowersOfTen[Scan.Exponent]
                            : mantissa / ExactPowersOfTen[-Scan.Exponent];
}

template <typename DigitsOf>
TDecimalValue toDouble(const TDecimalScan& Scan, const DigitsOf& Digits, double& Value) {
  TDecimalValue result = TDecimalValue::dvNumber;
  if (const auto quick = convertQuickly(Scan)) {
    Value = *quick;
  } else {
    std::string digits = Digits();
    result = convertExactly(Scan, digits, Value);
  }
  if (Scan.Negative)
    Value = -Value;
  return result;
}

} // namespace

void TDecimalScanner::digit(unsigned Digit, bool Fraction) noexcept {
  anyDigit = true;
  if (kept != nullptr && (scan.Digits != 0 || Digit != 0))
    kept->Add(Digit);
  addDigit(scan, Digit, Fraction);
}

const char* TDecimalScanner::stop(const char* C, bool Valid) noexcept {
  phase = TPhase::phStopped;
  scan.Valid = Valid;
  scan.End = C;
  return C;
}

const char* TDecimalScanner::Feed(const char* C, const char* Last) noexcept {
  using enum TPhase;
  if (phase == phStopped)
    return C;
  scan.End = Last;
  // Each phase takes what it can; at the end of the piece the next piece goes on in that phase.
  for (;;) {
    switch (phase) {
    case phSpaces:
      while (C != Last && *C == ' ')
        ++C;
      if (C == Last)
        return C;
      if (*C == '+' || *C == '-')
        scan.Negative = *C++ == '-';
      phase = phInteger;
      break;
    case phInteger:
      for (; C != Last && IsDigit(*C); ++C)
        digit(unsigned(*C - '0'), false);
      if (C == Last)
        return C;
      phase = phAfterDigits;
      if (static_cast<unsigned char>(*C) == decimalChar) {
        ++C;
        phase = phFraction;
      }
      break;
    case phFraction:
      for (; C != Last && IsDigit(*C); ++C)
        digit(unsigned(*C - '0'), true);
      if (C == Last)
        return C;
      phase = phAfterDigits;
      break;
    case phAfterDigits:
      if (!anyDigit)
        return stop(C, false);
      phase = phTrailingSpaces;
      if (*C == 'e' || *C == 'E') {
        ++C;
        phase = phExponentSign;
      }
      break;
    case phExponentSign:
      if (C == Last)
        return C;
      if (*C == '+' || *C == '-')
        negativeExponent = *C++ == '-';
      phase = phExponentFirst;
      break;
    case phExponentFirst:
      if (C == Last)
        return C;
      if (!IsDigit(*C))
        return stop(C, false);
      phase = phExponent;
      break;
    case phExponent:
      for (; C != Last && IsDigit(*C); ++C)
        if (writtenExponent < exponentLimit)
          writtenExponent = writtenExponent * 10 + (*C - '0');
      if (C == Last)
        return C;
      phase = phTrailingSpaces;
      break;
    case phTrailingSpaces:
      while (C != Last && *C == ' ')
        ++C;
      return C == Last ? C : stop(C, true);
    case phStopped:
      return C;
    }
  }
}

TDecimalScan TDecimalScanner::Finish() noexcept {
  using enum TPhase;
  TDecimalScan result = scan;
  switch (phase) {
  case phInteger:
  case phFraction:
  case phAfterDigits:
    result.Valid = anyDigit;
    break;
  case phExponent:
  case phTrailingSpaces:
    result.Valid = true;
    break;
  case phStopped:
    break;
  default:
    result.Valid = false;
  }
  result.Exponent += negativeExponent ? -writtenExponent : writtenExponent;
  return result;
}

TDecimalScan ScanDecimal(const char* First, const char* Last, int DecimalChar) noexcept {
  TDecimalScanner scanner(DecimalChar);
  scanner.Feed(First, Last);
  return scanner.Finish();
}

TDecimalValue DecimalToDouble(const TDecimalScan& Scan, const char* First, int DecimalChar, double& Value) {
  return toDouble(Scan, [&] { return significantDigits(Scan, First, DecimalChar); }, Value);
}

TDecimalValue DecimalToDouble(const TDecimalScan& Scan, const TSignificantDigits& Kept, double& Value) {
  return toDouble(
      Scan,
      [&] {
        std::string text = "0.";
        text.append(Kept.Digits.data(), static_cast<std::size_t>(Kept.Count));
        if (Kept.NonzeroBeyond) // a last digit that lies between the kept value and the next
          text += '1';
        return text;
      },
      Value);
}

} // namespace stelvane
