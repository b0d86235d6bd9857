// Value texts both ways. The whole input is read by StrToValue, which may only answer true or
// false or raise the overflow error. Its first ten bytes also pick a format, a number of decimal
// places and a value for ValueToStr (the rest is the unit text when the format byte's top bit is
// set), which may only write a text or raise the invalid-operation or overflow error; a text written
// with an empty unit text in a readable format must read back within the display's rounding.
#include "common/Errors.h"
#include "ioctrl/ValueText.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>

using namespace stelvane;

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

void readsWithoutSurprises(const std::string& text) {
  double value = 0;
  try {
    StrToValue(text, value);
  } catch (const EOverflow&) {
  }
}

// The held value of one display unit at DecimalPlaces 0, or 0 for texts that do not read back.
double displayUnit(TIODataType type, const std::string& text, double value) {
  constexpr double radian = std::numbers::pi / 180;
  switch (type) {
  case dtNumber:
    return 1;
  case dtScientific:
    return std::abs(value); // the mantissa's unit, bounded by the value itself
  case dtUnitPrefix:
    // Only unprefixed texts read back: a prefix letter is not part of a number.
    for (unsigned char c : text)
      if (c == 0xB5 || std::isalpha(c))
        return 0;
    return 1;
  case dtPercent:
    return 0.01;
  case dtAngleDeg:
    return radian;
  case dtAngleMin:
    return radian / 60;
  case dtAngleSec:
    return radian / 3600;
  case dtTimeHr:
    return 1.0 / 24;
  case dtTimeMin:
    return 1.0 / 1440;
  case dtTimeSec:
    return 1.0 / 86400;
  }
  return 0;
}

void roundTrip(TIODataType type, int places, double value, const std::string& text) {
  const double unit = displayUnit(type, text, value) * std::pow(10.0, -places);
  if (unit == 0)
    return;
  double read = 0;
  try {
    if (!StrToValue(text, read))
      fail("written text does not read back: " + text);
  } catch (const EOverflow&) {
    return; // a mantissa rounded up at the top of the double range reads beyond it
  }
  if (type == dtTimeHr)
    read /= 24;
  const double slack = unit / 2 * (1 + 1e-9) + std::abs(value) * 1e-15 + 1e-320;
  if (!(std::abs(read - value) <= slack)) {
    char line[160];
    std::snprintf(line, sizeof line, "%.17g written as '%s' reads back as %.17g", value, text.c_str(), read);
    fail(line);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  readsWithoutSurprises(std::string(reinterpret_cast<const char*>(data), size));
  if (size < 10)
    return 0;
  const auto type = TIODataType(data[0] % 10);
  const int places = data[1] % 24;
  double value;
  std::memcpy(&value, data + 2, sizeof value);
  const std::string unitText = (data[0] & 0x80) ? std::string(reinterpret_cast<const char*>(data + 10), size - 10) : "";

  std::string text;
  try {
    text = ValueToStr(type, std::uint16_t(places), unitText, value);
  } catch (const EInvalidOp&) {
    return 0;
  } catch (const EOverflow&) {
    return 0;
  }
  if (unitText.empty())
    roundTrip(type, places, value, text);
  readsWithoutSurprises(text);
  return 0;
}
