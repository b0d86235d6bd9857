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
  bool nextIs(char C) const { return pos + 1 < text.size() && text[pos + 1] == C; }
  void addDigit();
  bool markPoint();
  bool startExponent();
  bool closeAngleField(int Stage);

  std::string_view text;
  std::size_t pos = 0;
  int sign;
  double accumulator = 0;
  // More than nine digits after the point are read as the number they write: the divisor keeps
  // growing as an extended power of ten and sticks at the largest extended value, past which any
  // quotient underflows to zero and any product overflows, just as with the exact power.
  long double divisor = 1;
  bool pointSeen = false;
  bool exponentMode = false;
  // Exponent digits are read as the number they write, never wrapped; beyond the extended range
  // the power overflows (or gives zero for a negative exponent).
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
    const char C = text[pos];
    if (isDigit() && exponentMode) {
      exponent = exponent * 10 + digit();
    } else if (isDigit()) {
      addDigit();
    } else if (C == '.') {
      if (exponentMode || !markPoint())
        return false;
    } else if (C == '%') {
      if (!isLast())
        return false;
      accumulator = storeDouble(accumulator / 100.0L);
    } else if (C == 'e' || C == 'E') {
      if (!startExponent())
        return false;
    } else {
      return false;
    }
  }
  const long double Scale = power(10, exponentSign * exponent);
  Value = storeDouble(Scale * (accumulator / divisor * sign));
  return true;
}

// Closes the field before a minute or second mark; only the last field may carry a fraction.
bool ValueTextReader::closeAngleField(int Stage) {
  if (stage != Stage - 1 || (pointSeen && !isLast()))
    return false;
  wholePart = stage == 0 ? accumulator : storeDouble(wholePart * 60.0L * divisor + accumulator);
  accumulator = 0;
  stage = Stage;
  return true;
}

bool ValueTextReader::readAngle(double& Value) {
  for (; pos < text.size(); ++pos) {
    const char C = text[pos];
    if (isDigit()) {
      addDigit();
    } else if (C == '.') {
      if (!markPoint())
        return false;
    } else if (C == '\xB0' || C == '\'') {
      if (!closeAngleField(C == '\xB0' ? 1 : 2))
        return false;
    } else if (C == '"') {
      if (!isLast() || !closeAngleField(3))
        return false;
    } else {
      return false;
    }
  }
  if (accumulator != 0) // digits after the last mark
    return false;
  // Zero digits after the last mark (12 degrees 30'0.0) add nothing: their divisor belongs to no field.
  const long double FieldDivisor = pointSeen && pointStage == stage ? 1.0L : divisor;
  Value = storeDouble(wholePart / FieldDivisor * sign * Pi / 180);
  for (int Stage = 2; Stage <= stage; ++Stage)
    Value = storeDouble(Value / 60.0L);
  return true;
}

bool ValueTextReader::readTime(double& Value) {
  for (; pos < text.size(); ++pos) {
    const char C = text[pos];
    if (isDigit()) {
      addDigit();
    } else if (C == '.') {
      if (!markPoint())
        return false;
    } else if (C == ':') {
      if (colons == 2 || pointSeen)
        return false;
      wholePart = colons == 0 ? accumulator : storeDouble(wholePart * 60.0L + accumulator);
      accumulator = 0;
      ++colons;
    } else {
      return false;
    }
  }
  Value = storeDouble((accumulator / 60.0L / divisor + wholePart) * sign / 24);
  if (colons == 2)
    Value = storeDouble(Value / 60.0L);
  return true;
}

} // namespace

bool StrToValue(std::string Text, double& Value) {
  int Sign = 1;
  if (!Text.empty() && Text.front() == '-') {
    Sign = -1;
    Text.erase(0, 1);
  }
  Value = 0;
  const bool IsAngle = Text.find('\xB0') != std::string::npos;
  const bool IsTime = Text.find(':') != std::string::npos;
  ValueTextReader Reader(Text, Sign);
  if (IsAngle && IsTime)
    return false;
  if (IsAngle)
    return Reader.readAngle(Value);
  if (IsTime)
    return Reader.readTime(Value);
  return Reader.readNumber(Value);
}

} // namespace stelvane
