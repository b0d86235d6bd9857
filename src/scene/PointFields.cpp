#include "scene/PointFields.h"

#include <clocale>
#include <cstring>
#include <limits>

#include "common/Errors.h"
#include "scene/DecimalField.h"
#include "scene/PointImport.h"

namespace stelvane {

namespace {

constexpr std::size_t maxTextAfterComma = 10000;
constexpr std::string_view nanText = "NaN";

// Quick path for the common line: three well-formed fields, no carriage return inside, not too
// long. Returns false whenever the line needs the careful path, which also produces the errors.
bool readFieldsQuickly(std::string_view Line, char DecimalSeparator, double (&Values)[3]) {
  const char* c = Line.data();
  const char* end = c + Line.size();
  if (c != end && end[-1] == '\r')
    --end;
  // With a comma as separator only the third field can hold one.
  const int separator = static_cast<unsigned char>(DecimalSeparator);
  const int separatorBeforeLast = DecimalSeparator == ',' ? -1 : separator;
  for (int field = 0; field < 3; ++field) {
    const bool last = field == 2;
    const char* fieldEnd;
    if (end - c >= 3 && std::memcmp(c, nanText.data(), 3) == 0 &&
        (last ? end - c == 3 : end - c > 3 && c[3] == ',')) {
      Values[field] = std::numeric_limits<double>::quiet_NaN();
      fieldEnd = c + 3;
    } else {
      const TDecimalScan scan = ScanDecimal(c, end, last ? separator : separatorBeforeLast);
      if (!scan.Valid || (last ? scan.End != end : scan.End == end || *scan.End != ','))
        return false;
      if (DecimalToDouble(scan, c, last ? separator : separatorBeforeLast, Values[field]) !=
          TDecimalValue::dvNumber)
        return false;
      fieldEnd = scan.End;
    }
    c = fieldEnd + 1;
    // A line cut after the first comma takes the careful path (counted before dropping a CR).
    if (field == 0 && static_cast<std::size_t>(Line.data() + Line.size() - c) > maxTextAfterComma)
      return false;
  }
  return true;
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
  const std::string_view rest = Line.substr(firstComma + 1, maxTextAfterComma);
  const std::size_t secondComma = rest.find(',');
  const std::string_view fields[3] = {
      Line.substr(0, firstComma),
      secondComma == std::string_view::npos ? std::string_view() : rest.substr(0, secondComma),
      secondComma == std::string_view::npos ? rest : rest.substr(secondComma + 1),
  };
  for (int field = 0; field < 3; ++field)
    Values[field] = StrToFloatOrNaN(fields[field], DecimalSeparator);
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
    throw EConvertError(std::string(Text));
  double value = 0;
  switch (DecimalToDouble(scan, first, separator, value)) {
  case TDecimalValue::dvNumber:
    return value;
  case TDecimalValue::dvOverflow:
    throw EOverflow();
  case TDecimalValue::dvOutOfRange:
    break;
  }
  throw EConvertError(std::string(Text));
}

bool ReadPointFields(std::string_view Line, char DecimalSeparator, std::string& Scratch,
                     double (&Values)[3]) {
  return readFieldsQuickly(Line, DecimalSeparator, Values) ||
         readFieldsCarefully(Line, DecimalSeparator, Scratch, Values);
}

} // namespace stelvane
