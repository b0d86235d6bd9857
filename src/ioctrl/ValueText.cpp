#include "ioctrl/ValueText.h"

#include "common/Errors.h"
#include "ioctrl/ExtendedArithmetic.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace stelvane {

namespace {

constexpr char DegreeMark = '\xB0';

std::string decimalDigits(std::int64_t N) {
  char Buffer[24];
  const auto End = std::to_chars(Buffer, Buffer + sizeof Buffer, N).ptr;
  return std::string(Buffer, End);
}

std::string twoDigits(std::int64_t N) {
  return ZeroPad(decimalDigits(N), 2);
}

// Puts the prefix right after a leading space of the unit (" V" gives " kV"), else in front.
std::string withPrefix(std::string_view Prefix, const std::string& UnitText) {
  if (!UnitText.empty() && UnitText.front() == ' ')
    return " " + std::string(Prefix) + UnitText.substr(1);
  return std::string(Prefix) + UnitText;
}

double scientificMantissa(double V, std::string& UnitText) {
  // Adding 1000 before truncating takes values below 1 to the next lower exponent.
  const std::int64_t E = truncToInt64(logBase(V, 10) + 1000) - 1000;
  if (E > 0)
    UnitText = "e+" + decimalDigits(E) + UnitText;
  else if (E < 0)
    UnitText = "e-" + decimalDigits(-E) + UnitText;
  return storeDouble(V / power(10, static_cast<long double>(E)));
}

double prefixedMantissa(double V, std::string& UnitText) {
  // The mantissa lands in [0.1, 100): 99 stays unprefixed, 100 becomes 0.1 k.
  std::int64_t K = truncToInt64(logBase(10.0L * V, 1000) + 9) - 9;
  K = std::clamp<std::int64_t>(K, TUnitPrefixes::Low, TUnitPrefixes::High);
  UnitText = withPrefix(UnitPrefixes[static_cast<int>(K)], UnitText);
  return storeDouble(V / power(1000, static_cast<long double>(K)));
}

// Scales the magnitude V into the display quantity and adds the format's mark to UnitText.
double displayQuantity(TIODataType DataType, double V, std::string& UnitText) {
  const long double X = V;
  switch (DataType) {
  case dtNumber:
    return V;
  case dtScientific:
    return scientificMantissa(V, UnitText);
  case dtUnitPrefix:
    return prefixedMantissa(V, UnitText);
  case dtPercent:
    UnitText = "%" + UnitText;
    return storeDouble(X * 100);
  case dtAngleDeg:
    UnitText = DegreeMark + UnitText;
    return storeDouble(X * 180 / Pi);
  case dtAngleMin:
    return storeDouble(X * 180 * 60 / Pi);
  case dtAngleSec:
    return storeDouble(X * 180 * 60 * 60 / Pi);
  case dtTimeHr:
    return storeDouble(X * 24);
  case dtTimeMin:
    return storeDouble(X * 24 * 60);
  case dtTimeSec:
    return storeDouble(X * 24 * 60 * 60);
  }
  throw std::invalid_argument("unknown display format " + std::to_string(int(DataType)));
}

// The whole display units of the rounded quantity, split into the format's fields.
std::string wholeFields(TIODataType DataType, std::int64_t W) {
  switch (DataType) {
  case dtAngleMin:
    return decimalDigits(W / 60) + DegreeMark + twoDigits(W % 60);
  case dtAngleSec:
    return decimalDigits(W / 3600) + DegreeMark + twoDigits(W / 60 % 60) + "'" + twoDigits(W % 60);
  case dtTimeMin:
    return decimalDigits(W / 60) + ":" + twoDigits(W % 60);
  case dtTimeSec:
    return decimalDigits(W / 3600) + ":" + twoDigits(W / 60 % 60) + ":" + twoDigits(W % 60);
  default:
    return decimalDigits(W);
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
  std::string Result = Value < 0 ? "-" : "";
  const double V = Value < 0 ? -Value : Value;
  const double X = displayQuantity(DataType, V, UnitText);

  if (DecimalPlaces >= 19) // 10^19 does not fit an int64
    throw EInvalidOp();
  std::int64_t Scale = 1;
  for (int I = 0; I < DecimalPlaces; ++I)
    Scale *= 10;
  const std::int64_t N = roundToInt64(static_cast<long double>(X) * Scale);

  Result += wholeFields(DataType, N / Scale);
  if (DecimalPlaces > 0)
    Result += "." + ZeroPad(decimalDigits(N % Scale), DecimalPlaces);
  return Result + closingMark(DataType) + UnitText;
}

} // namespace stelvane
