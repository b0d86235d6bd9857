#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "formats/DecimalField.h"

namespace stelvane {

// Bytes that must be readable after a line given to ReadPointFields (its quick path reads
// numbers eight characters at a time).
inline constexpr std::size_t PointLineSlack = 8;

// Characters of a field's text that a conversion error quotes; a longer text is cut and
// followed by "...".
inline constexpr std::size_t MaxQuotedFieldText = 100;

// Reads the three fields of one point-file line (its line feed removed) into x, y and the
// file's z, NaN for a "NaN" field. Returns false for a line without a comma, which holds no
// point. Throws the conversion errors of the first field that is not a number. Scratch is
// working space kept by the caller so that lines need no allocation of their own.
bool ReadPointFields(std::string_view Line, char DecimalSeparator, std::string& Scratch, double (&Values)[3]);

// The quick path of ReadPointFields for a block of lines [First, Last), followed by
// PointLineSlack readable bytes: reads the first line if it is of the common kind and ends with
// a line feed inside the block, and returns where the next line starts. Returns nullptr when
// that line needs ReadPointFields; Values may then have changed.
const char* ReadCommonPointLine(const char* First, const char* Last, char DecimalSeparator,
                                double (&Values)[3]);

// The fields of one line too long to hold at once, read as it streams past in pieces, with the
// rules of ReadPointFields: the first field goes through the decimal grammar as it comes (its
// text kept only as far as an error quotes it), then at most 10000 characters after the first
// comma are kept. Memory stays bounded however long the line is.
class TLongPointLine {
public:
  explicit TLongPointLine(char DecimalSeparator)
      : separator(DecimalSeparator), scanner(static_cast<unsigned char>(DecimalSeparator), &kept) {}
  TLongPointLine(const TLongPointLine&) = delete;
  TLongPointLine& operator=(const TLongPointLine&) = delete;

  // The next piece of the line, carriage returns and all. Throws the first field's conversion
  // error as soon as its comma shows that the line holds fields.
  void Feed(std::string_view Piece);
  // Whether the rest of the line can no longer change what Finish gives.
  bool Settled() const noexcept;
  // At the end of the line, or once settled: as ReadPointFields.
  bool Finish(double (&Values)[3]);

private:
  void take(std::string_view Text);
  double firstValue();

  char separator;
  TSignificantDigits kept;
  TDecimalScanner scanner; // reads the first field
  bool firstInvalid = false;
  std::size_t firstLength = 0;
  std::string firstShown; // the start of the first field, as far as an error quotes it
  bool afterComma = false;
  double first = 0; // the first field's value, once its comma came
  std::string rest; // the kept text after the first comma
};

} // namespace stelvane
