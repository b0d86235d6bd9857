#include "ioctrl/ValueText.h"

#include "common/Errors.h"
#include "ioctrl/ExtendedArithmetic.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <stdexcept>

namespace stelvane {

namespace {

constexpr char DegreeMark = '\xB0';

std::string decimalDigits(std::int64_t n) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, n).ptr;
  return std::string(buffer, end);
}

// Concatenation without `"literal" + std::string&&`, which GCC 12 misreads as an overlapping copy.
std::string joined(std::initializer_list<std::string_view> Parts) {
  std::string out;
  for (std::string_view part : Parts)
    out += part;
  return out;
}

std::string twoDigits(std::int64_t n) {
  return ZeroPad(decimalDigits(n), 2);
}

// Puts the prefix right after a leading space of the unit (" V" gives " kV"), else in front.
std::string withPrefix(std::string_view Prefix, const std::string& UnitText) {
  if (!UnitText.empty() && UnitText.front() == ' ')
    return joined({" ", Prefix, std::string_view(UnitText).substr(1)});
  return joined({Prefix, UnitText});
}

double scientificMantissa(double v, std::string& UnitText) {
  // Adding 1000 before truncating takes values below 1 to the next lower exponent.
  const std::int64_t e = truncToInt64(logBase(v, 10) + 1000) - 1000;
  if (e > 0)
    UnitText = joined({"e+", decimalDigits(e), UnitText});
  else if (e < 0)
    UnitText = joined({"e-", decimalDigits(-e), UnitText});
  return storeDouble(v / power(10, static_cast<long double>(e)));
}

double prefixedMantissa(double v, std::string& UnitText) {
  // The mantissa lands in [0.1, 100): 99 stays unprefixed, 100 becomes 0.1 k.
  std::int64_t k = truncToInt64(logBase(10.0L * v, 1000) + 9) - 9;
  k = std::clamp<std::int64_t>(k, TUnitPrefixes::Low, TUnitPrefixes::High);
  UnitText = withPrefix(UnitPrefixes[static_cast<int>(k)], UnitText);
  return storeDouble(v / power(1000, static_cast<long double>(k)));
}

// Scales the magnitude v into the display quantity and adds the format's mark to UnitText.
double displayQuantity(TIODataType DataType, double v, std::string& UnitText) {
  const long double x = v;
  switch (DataType) {
  case dtNumber:
    return v;
  case dtScientific:
    return scientificMantissa(v, UnitText);
  case dtUnitPrefix:
    return prefixedMantissa(v, UnitText);
  case dtPercent:
    UnitText = joined({"%", UnitText});
    return storeDouble(x * 100);
  case dtAngleDeg:
    UnitText = DegreeMark + UnitText;
    return storeDouble(x * 180 / Pi);
  case dtAngleMin:
    return storeDouble(x * 180 * 60 / Pi);
  case dtAngleSec:
    return storeDouble(x * 180 * 60 * 60 / Pi);
  case dtTimeHr:
    return storeDouble(x * 24);
  case dtTimeMin:
    return storeDouble(x * 24 * 60);
  case dtTimeSec:
    return storeDouble(x * 24 * 60 * 60);
  }
  throw std::invalid_argument("unknown display format " + std::to_string(int(DataType)));
}

// The whole display units of the rounded quantity, split into the format's fields.
std::string wholeFields(TIODataType DataType, std::int64_t w) {
  switch (DataType) {
  case dtAngleMin:
    return decimalDigits(w / 60) + DegreeMark + twoDigits(w % 60);
  case dtAngleSec:
    return decimalDigits(w / 3600) + DegreeMark + twoDigits(w / 60 % 60) + "'" + twoDigits(w % 60);
  case dtTimeMin:
    return decimalDigits(w / 60) + ":" + twoDigits(w % 60);
  case dtTimeSec:
    return decimalDigits(w / 3600) + ":" + twoDigits(w / 60 % 60) + ":" + twoDigits(w % 60);
  default:
    return decimalDigits(w);
  }
}

// The mark that closes the last field of the minute and second angle formats.
const char* closingMark(TIODataType DataType) {
  return DataType == dtAngleMin ? "'" : DataType == dtAngleSec ? "\"" : "";
}

} // namespace

std::string ZeroPad(std::string Text, std::uint16_t MinLength) {
  if (Text.size() < MinLength)
    Text.insert(0, MinLength - Text.size(), '0');
  return Text;
}

std::string ValueToStr(TIODataType DataType, std::uint16_t DecimalPlaces, std::string UnitText,
                       double Value) {
  if (!std::isfinite(Value))
    throw EInvalidOp();
  // Zero has no logarithm, so it is shown plainly, without exponent or prefix.
  if (Value == 0 && (DataType == dtScientific || DataType == dtUnitPrefix))
    DataType = dtNumber;
  // The sign is fixed before rounding, so a small negative value shows as "-0.00".
  std::string result = Value < 0 ? "-" : "";
  const double v = Value < 0 ? -Value : Value;
  const double x = displayQuantity(DataType, v, UnitText);

  if (DecimalPlaces >= 19) // 10^19 does not fit an int64
    throw EInvalidOp();
  std::int64_t scale = 1;
  for (int i = 0; i < DecimalPlaces; ++i)
    scale *= 10;
  const std::int64_t n = roundToInt64(static_cast<long double>(x) * scale);

  result += wholeFields(DataType, n / scale);
  if (DecimalPlaces > 0)
    result += joined({".", ZeroPad(decimalDigits(n % scale), DecimalPlaces)});
  return result + closingMark(DataType) + UnitText;
}

} // namespace stelvane
