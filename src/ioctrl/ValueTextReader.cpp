#include "ioctrl/ValueText.h"

#include "ioctrl/ExtendedArithmetic.h"

#include <cfloat>

namespace stelvane {

namespace {

// The working state of one StrToValue call: reads a sign-less value text from left to right.
// Every store into the accumulator, the whole part or the output rounds to a double and raises
// EOverflow when it leaves the double range.
class ValueTextReader {
public:
  ValueTextReader(std::string_view Text, int Sign) : text(Text), sign(Sign) {}

  bool readNumber(double& Value);
  bool readAngle(double& Value);
  bool readTime(double& Value);

private:
  bool isDigit() const { return text[pos] >= '0' && text[pos] <= '9'; }
  int digit() const { return text[pos] - '0'; }
  bool isLast() const { return pos + 1 == text.size(); }
  bool nextIs(char c) const { return pos + 1 < text.size() && text[pos + 1] == c; }
  void addDigit();
  bool markPoint();
  bool startExponent();
  bool closeAngleField(int newStage);
  template <class MarkReader> bool readFields(MarkReader Mark);

  std::string_view text;
  std::size_t pos = 0;
  int sign;
  double accumulator = 0;
  // Past nine fraction digits the divisor stays 10^n, capped at LDBL_MAX where results under/overflow anyway.
  long double divisor = 1;
  bool pointSeen = false;
  bool exponentMode = false;
  // Exponent digits read as the number they write, never wrapped: a huge 10^y overflows, a tiny one is 0.
  long double exponent = 0;
  int exponentSign = 1;
  int stage = 0;
  int pointStage = 0; // angles: the stage in which the point was read
  int colons = 0;
  double wholePart = 0;
};

void ValueTextReader::addDigit() {
  if (pointSeen)
    divisor = divisor * 10 > LDBL_MAX ? LDBL_MAX : divisor * 10;
  accumulator = storeDouble(static_cast<long double>(accumulator) * 10 + digit());
}

bool ValueTextReader::markPoint() {
  if (pointSeen)
    return false;
  pointSeen = true;
  pointStage = stage;
  return true;
}

// Reads digits and at most one point; every other character goes to Mark, which tells whether it fits.
template <class MarkReader> bool ValueTextReader::readFields(MarkReader Mark) {
  for (; pos < text.size(); ++pos) {
    if (isDigit()) {
      addDigit();
    } else if (text[pos] == '.') {
      if (!markPoint())
        return false;
    } else if (!Mark(text[pos])) {
      return false;
    }
  }
  return true;
}

// "e" or "E": an exponent sign is taken as "-" and then "+", and neither may end the text.
bool ValueTextReader::startExponent() {
  if (exponentMode || isLast())
    return false;
  exponentMode = true;
  if (nextIs('-')) {
    exponentSign = -1;
    ++pos;
    if (isLast())
      return false;
  }
  if (nextIs('+')) {
    ++pos;
    if (isLast())
      return false;
  }
  return true;
}

bool ValueTextReader::readNumber(double& Value) {
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (isDigit() && exponentMode) {
      exponent = exponent * 10 + digit();
    } else if (isDigit()) {
      addDigit();
    } else if (c == '.') {
      if (exponentMode || !markPoint())
        return false;
    } else if (c == '%') {
      if (!isLast())
        return false;
      accumulator = storeDouble(accumulator / 100.0L);
    } else if (c == 'e' || c == 'E') {
      if (!startExponent())
        return false;
    } else {
      return false;
    }
  }
  const long double scale = power(10, exponentSign * exponent);
  Value = storeDouble(scale * (accumulator / divisor * sign));
  return true;
}

// Closes the field before the degree (1), minute (2) or second (3) mark; only the last may hold a fraction.
bool ValueTextReader::closeAngleField(int newStage) {
  if (stage != newStage - 1 || (pointSeen && !isLast()))
    return false;
  wholePart = stage == 0 ? accumulator : storeDouble(wholePart * 60.0L * divisor + accumulator);
  accumulator = 0;
  stage = newStage;
  return true;
}

bool ValueTextReader::readAngle(double& Value) {
  const bool read = readFields([this](char c) {
    if (c == '\xB0' || c == '\'')
      return closeAngleField(c == '\xB0' ? 1 : 2);
    return c == '"' && isLast() && closeAngleField(3);
  });
  if (!read)
    return false;
  if (accumulator != 0) // digits after the last mark
    return false;
  // Zero digits after the last mark (12 degrees 30'0.0) add nothing: their divisor belongs to no field.
  const long double fieldDivisor = pointSeen && pointStage == stage ? 1.0L : divisor;
  Value = storeDouble(wholePart / fieldDivisor * sign * Pi / 180);
  if (stage >= 2)
    Value = storeDouble(Value / 60.0L);
  if (stage == 3)
    Value = storeDouble(Value / 60.0L);
  return true;
}

bool ValueTextReader::readTime(double& Value) {
  const bool read = readFields([this](char c) {
    if (c != ':' || colons == 2 || pointSeen)
      return false;
    wholePart = colons == 0 ? accumulator : storeDouble(wholePart * 60.0L + accumulator);
    accumulator = 0;
    ++colons;
    return true;
  });
  if (!read)
    return false;
  Value = storeDouble((accumulator / 60.0L / divisor + wholePart) * sign / 24);
  if (colons == 2)
    Value = storeDouble(Value / 60.0L);
  return true;
}

} // namespace

bool StrToValue(std::string Text, double& Value) {
  int sign = 1;
  if (!Text.empty() && Text.front() == '-') {
    sign = -1;
    Text.erase(0, 1);
  }
  Value = 0;
  const bool isAngle = Text.find('\xB0') != std::string::npos;
  const bool isTime = Text.find(':') != std::string::npos;
  ValueTextReader reader(Text, sign);
  if (isAngle && isTime)
    return false;
  if (isAngle)
    return reader.readAngle(Value);
  if (isTime)
    return reader.readTime(Value);
  return reader.readNumber(Value);
}

} // namespace stelvane
