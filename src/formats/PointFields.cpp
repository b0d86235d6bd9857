#include "formats/PointFields.h"

#include <clocale>
#include <cstring>
#include <limits>

#include "common/Errors.h"
#include "formats/DecimalField.h"
#include "formats/PointImport.h"
#include "formats/QuickDecimal.h"

namespace stelvane {

namespace {

static_assert(PointLineSlack >= QuickDecimalSlack);

constexpr std::size_t maxTextAfterComma = 10000;
constexpr std::string_view nanText = "NaN";

// Where the quick path looks for the end of a line: at the end of the text it was given (one
// line), or at the next line feed (a block of lines).
enum class TLineEnd { leTextEnd, leLineFeed };

// Whether a field of the quick path ends at FieldEnd: at a comma, or at the end of the line for
// the last field. End is the end of the text.
template <TLineEnd Mode> inline bool delimited(const char* FieldEnd, const char* End, bool Last) {
  if (!Last)
    return FieldEnd != End && *FieldEnd == ',';
  if constexpr (Mode == TLineEnd::leTextEnd)
    return FieldEnd == End;
  else // FieldEnd[1] may be the first byte of the slack
    return FieldEnd != End && (*FieldEnd == '\n' || (*FieldEnd == '\r' && FieldEnd[1] == '\n'));
}

// The fields the quick path meets less often: "NaN", and numbers with blanks, exponents or
// many digits. Kept apart so that the common case stays small enough to inline.
template <TLineEnd Mode>
[[gnu::noinline]] const char* uncommonField(const char* C, const char* End, int DecimalChar, bool Last,
                                            double& Value) {
  if (End - C >= 3 && std::memcmp(C, nanText.data(), 3) == 0 && delimited<Mode>(C + 3, End, Last)) {
    Value = std::numeric_limits<double>::quiet_NaN();
    return C + 3;
  }
  const TDecimalScan scan = ScanDecimal(C, End, DecimalChar);
  if (!scan.Valid || !delimited<Mode>(scan.End, End, Last) ||
      DecimalToDouble(scan, C, DecimalChar, Value) != TDecimalValue::dvNumber)
    return nullptr;
  return scan.End;
}

// One field of the quick path, from C up to its delimiter. Returns where the field ends, or
// nullptr to leave the line to the careful path.
template <TLineEnd Mode>
inline const char* quickField(const char* C, const char* End, int DecimalChar, bool Last, double& Value) {
  if (const char* fieldEnd = QuickDecimal(C, End, DecimalChar, Value);
      fieldEnd && delimited<Mode>(fieldEnd, End, Last))
    return fieldEnd;
  return uncommonField<Mode>(C, End, DecimalChar, Last, Value);
}

// Quick path for the common line: three well-formed fields, no carriage return inside but the
// one of a CR LF, not too long. Returns the end of the last field, or nullptr whenever the line
// needs the careful path, which also produces the errors.
template <TLineEnd Mode>
const char* readFieldsQuickly(const char* First, const char* End, char DecimalSeparator,
                              double (&Values)[3]) {
  // With a comma as separator only the third field can hold one.
  const int separator = static_cast<unsigned char>(DecimalSeparator);
  const int separatorBeforeLast = DecimalSeparator == ',' ? -1 : separator;
  const char* fieldEnd = quickField<Mode>(First, End, separatorBeforeLast, false, Values[0]);
  if (fieldEnd == nullptr)
    return nullptr;
  const char* second = fieldEnd + 1;
  fieldEnd = quickField<Mode>(second, End, separatorBeforeLast, false, Values[1]);
  if (fieldEnd == nullptr)
    return nullptr;
  fieldEnd = quickField<Mode>(fieldEnd + 1, End, separator, true, Values[2]);
  // A line to be cut after its first comma takes the careful path (counted with any CR).
  if (fieldEnd == nullptr || static_cast<std::size_t>(fieldEnd + 1 - second) > maxTextAfterComma)
    return nullptr;
  return fieldEnd;
}

// The conversion error for a field whose text starts with Shown and is longer when Cut.
[[noreturn]] void throwNotANumber(std::string_view Shown, bool Cut) {
  if (Shown.size() > MaxQuotedFieldText) {
    Shown = Shown.substr(0, MaxQuotedFieldText);
    Cut = true;
  }
  throw EConvertError(Cut ? std::string(Shown) + "..." : std::string(Shown));
}

// Value as the conversion of a field gave it, or its error.
double numberOrThrow(TDecimalValue Result, double Value, std::string_view Shown, bool Cut) {
  switch (Result) {
  case TDecimalValue::dvNumber:
    break;
  case TDecimalValue::dvOverflow:
    throw EOverflow();
  case TDecimalValue::dvOutOfRange:
    throwNotANumber(Shown, Cut);
  }
  return Value;
}

// Fields 2 and 3 from Rest, the text after the first comma (carriage returns dropped).
void readLaterFields(std::string_view Rest, char DecimalSeparator, double (&Values)[3]) {
  Rest = Rest.substr(0, maxTextAfterComma);
  const std::size_t secondComma = Rest.find(',');
  if (secondComma == std::string_view::npos) {
    Values[1] = StrToFloatOrNaN(std::string_view(), DecimalSeparator);
    Values[2] = StrToFloatOrNaN(Rest, DecimalSeparator);
  } else {
    Values[1] = StrToFloatOrNaN(Rest.substr(0, secondComma), DecimalSeparator);
    Values[2] = StrToFloatOrNaN(Rest.substr(secondComma + 1), DecimalSeparator);
  }
}

// The exact rules for any line: carriage returns dropped, the text after the first comma cut to
// its first 10000 characters, the three fields converted in order.
bool readFieldsCarefully(std::string_view Line, char DecimalSeparator, std::string& Scratch,
                         double (&Values)[3]) {
  if (Line.find('\r') != std::string_view::npos) {
    Scratch.clear();
    for (const char c : Line)
      if (c != '\r')
        Scratch += c;
    Line = Scratch;
  }
  const std::size_t firstComma = Line.find(',');
  if (firstComma == std::string_view::npos)
    return false;
  Values[0] = StrToFloatOrNaN(Line.substr(0, firstComma), DecimalSeparator);
  readLaterFields(Line.substr(firstComma + 1), DecimalSeparator, Values);
  return true;
}

} // namespace

char LocaleDecimalSeparator() {
  const std::lconv* conventions = std::localeconv();
  const char* point = conventions ? conventions->decimal_point : nullptr;
  if (point == nullptr || point[0] == '\0' || point[1] != '\0')
    return '.';
  return point[0];
}

double StrToFloatOrNaN(std::string_view Text, char DecimalSeparator) {
  if (Text == nanText)
    return std::numeric_limits<double>::quiet_NaN();
  const char* first = Text.data();
  const char* last = first + Text.size();
  const int separator = static_cast<unsigned char>(DecimalSeparator);
  const TDecimalScan scan = ScanDecimal(first, last, separator);
  if (!scan.Valid || scan.End != last)
    throwNotANumber(Text, false);
  double value = 0;
  const TDecimalValue result = DecimalToDouble(scan, first, separator, value);
  return numberOrThrow(result, value, Text, false);
}

bool ReadPointFields(std::string_view Line, char DecimalSeparator, std::string& Scratch,
                     double (&Values)[3]) {
  const char* end = Line.data() + Line.size();
  if (!Line.empty() && end[-1] == '\r')
    --end;
  return readFieldsQuickly<TLineEnd::leTextEnd>(Line.data(), end, DecimalSeparator, Values) ||
         readFieldsCarefully(Line, DecimalSeparator, Scratch, Values);
}

const char* ReadCommonPointLine(const char* First, const char* Last, char DecimalSeparator,
                                double (&Values)[3]) {
  const char* fieldEnd = readFieldsQuickly<TLineEnd::leLineFeed>(First, Last, DecimalSeparator, Values);
  if (fieldEnd == nullptr)
    return nullptr;
  return fieldEnd + (*fieldEnd == '\r' ? 2 : 1);
}

void TLongPointLine::Feed(std::string_view Piece) {
  // Carriage returns are dropped wherever they stand.
  while (!Piece.empty()) {
    const std::size_t cr = Piece.find('\r');
    take(Piece.substr(0, cr));
    Piece.remove_prefix(cr == std::string_view::npos ? Piece.size() : cr);
    Piece.remove_prefix(std::min(Piece.size(), Piece.find_first_not_of('\r')));
  }
}

void TLongPointLine::take(std::string_view Text) {
  if (!afterComma) {
    const std::size_t comma = Text.find(',');
    const std::string_view field = Text.substr(0, comma);
    firstLength += field.size();
    if (firstShown.size() < MaxQuotedFieldText)
      firstShown.append(field.substr(0, MaxQuotedFieldText - firstShown.size()));
    firstInvalid |= scanner.Feed(field.data(), field.data() + field.size()) != field.data() + field.size();
    if (comma == std::string_view::npos)
      return;
    first = firstValue(); // an error ends the line here, however long the rest
    afterComma = true;
    rest.reserve(maxTextAfterComma);
    Text.remove_prefix(comma + 1);
  }
  rest.append(Text.substr(0, maxTextAfterComma - rest.size()));
}

double TLongPointLine::firstValue() {
  if (firstLength == nanText.size() && firstShown == nanText)
    return std::numeric_limits<double>::quiet_NaN();
  const TDecimalScan scan = scanner.Finish();
  const bool cut = firstLength > firstShown.size();
  if (firstInvalid || !scan.Valid)
    throwNotANumber(firstShown, cut);
  double value = 0;
  const TDecimalValue result = DecimalToDouble(scan, kept, value);
  return numberOrThrow(result, value, firstShown, cut);
}

bool TLongPointLine::Settled() const noexcept {
  return afterComma && rest.size() == maxTextAfterComma;
}

bool TLongPointLine::Finish(double (&Values)[3]) {
  if (!afterComma)
    return false;
  Values[0] = first;
  readLaterFields(rest, separator, Values);
  return true;
}

} // namespace stelvane
