#pragma once

#include <cstdint>

namespace stelvane {

// A piece of text as read by the decimal grammar of a point-file field: spaces, an optional
// sign, digits with at most one separator, an optional exponent, spaces.
struct TDecimalScan {
  const char* End = nullptr; // first character the grammar could not take
  bool Valid = false;        // a whole number was read (mantissa digits, and exponent digits if marked)
  bool Negative = false;
  bool Truncated = false;     // a nonzero significant digit did not fit Mantissa
  int Digits = 0;             // significant digits held in Mantissa, at most 19
  std::uint64_t Mantissa = 0; // the leading significant digits
  std::int64_t Exponent = 0;  // the number is Mantissa * 10^Exponent, up to the dropped digits
};

// Reads as much of [First, Last) as the grammar allows. DecimalChar is the separator as an
// unsigned byte, or -1 when no separator may occur.
TDecimalScan ScanDecimal(const char* First, const char* Last, int DecimalChar) noexcept;

// The outcome of turning a scanned number into a double.
enum class TDecimalValue : std::uint8_t { dvNumber, dvOverflow, dvOutOfRange };

// The double nearest to the number of Scan, read from the text [First, Scan.End) it came from.
// dvOverflow: beyond the range of a double; dvOutOfRange: beyond even extended precision
// (10^4932 and up), which the conversion itself refuses.
TDecimalValue DecimalToDouble(const TDecimalScan& Scan, const char* First, int DecimalChar, double& Value);

} // namespace stelvane
