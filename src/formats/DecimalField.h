#pragma once

#include <array>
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

// The significant digits of a number beyond those a TDecimalScan holds, kept while the text
// streams past: enough of them, with a mark for any nonzero digit after, to round correctly.
struct TSignificantDigits {
  // A double's rounding can depend on up to 767 significant digits, never on more.
  static constexpr int Capacity = 800;
  std::array<char, Capacity> Digits;
  int Count = 0;
  bool NonzeroBeyond = false;

  void Add(unsigned Digit) noexcept {
    if (Count < Capacity)
      Digits[Count++] = static_cast<char>('0' + Digit);
    else
      NonzeroBeyond |= Digit != 0;
  }
};

// The decimal grammar read in pieces: each piece goes on where the last one stopped.
class TDecimalScanner {
public:
  // DecimalChar is the separator as an unsigned byte, or -1 when no separator may occur. Kept,
  // when not null, receives the significant digits.
  explicit TDecimalScanner(int DecimalChar, TSignificantDigits* Kept = nullptr) noexcept
      : decimalChar(DecimalChar), kept(Kept) {}
  // Reads on through [First, Last). Returns where the grammar stopped taking characters, or
  // Last when it took them all and the number may go on in the next piece.
  const char* Feed(const char* First, const char* Last) noexcept;
  // The scan of all the text fed, as if it had come in one piece; End is where Feed last stopped.
  TDecimalScan Finish() noexcept;

private:
  enum class TPhase : std::uint8_t {
    phSpaces,
    phInteger,
    phFraction,
    phAfterDigits,
    phExponentSign,
    phExponentFirst,
    phExponent,
    phTrailingSpaces,
    phStopped
  };
  void digit(unsigned Digit, bool Fraction) noexcept;
  const char* stop(const char* C, bool Valid) noexcept;

  int decimalChar;
  TSignificantDigits* kept;
  TPhase phase = TPhase::phSpaces;
  bool anyDigit = false;
  bool negativeExponent = false;
  std::int64_t writtenExponent = 0;
  TDecimalScan scan;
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
// The same for a number whose significant digits were kept as they streamed past.
TDecimalValue DecimalToDouble(const TDecimalScan& Scan, const TSignificantDigits& Kept, double& Value);

} // namespace stelvane
