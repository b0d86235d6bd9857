/*
 * Parses a file name pattern once into the text before the number, the text after it and the
 * number's format, then builds names from those parts. The constructor does all the checking, so
 * Name has no failures of its own to report.
 */
#include "FramePattern.h"

#include <cctype>

namespace stelvane {

namespace {

constexpr int MaxWidth = 32; // wide enough for any frame number, small enough to be no trap

[[noreturn]] void refuse(const std::string& Pattern, const std::string& Why) {
  throw std::invalid_argument("'" + Pattern + "' " + Why +
                              "; write the frame number as %d or %03d, and a "
                              "percent sign as %%");
}

bool isDigit(char C) {
  return std::isdigit(static_cast<unsigned char>(C)) != 0;
}

} // namespace

FramePattern::FramePattern(std::string Pattern) {
  // Literal text goes to before until a number is read, then to after.
  std::string* text = &before;
  for (std::size_t i = 0; i < Pattern.size(); ++i) {
    if (Pattern[i] != '%') {
      *text += Pattern[i];
      continue;
    }
    if (i + 1 < Pattern.size() && Pattern[i + 1] == '%') {
      *text += '%';
      ++i;
      continue;
    }
    if (hasNumber)
      refuse(Pattern, "has more than one frame number");
    std::size_t j = i + 1;
    for (; j < Pattern.size() && (Pattern[j] == '0' || Pattern[j] == '-'); ++j)
      (Pattern[j] == '0' ? zeroPad : leftAlign) = true;
    for (; j < Pattern.size() && isDigit(Pattern[j]); ++j) {
      width = width * 10 + (Pattern[j] - '0');
      // Checked after every digit, so width never passes 329 (32 * 10 + 9) and a long run of
      // digits cannot overflow it.
      if (width > MaxWidth)
        refuse(Pattern, "asks for a frame number wider than " + std::to_string(MaxWidth) + " characters");
    }
    if (j == Pattern.size() || (Pattern[j] != 'd' && Pattern[j] != 'i' && Pattern[j] != 'u'))
      refuse(Pattern, "has a '%' that is not a frame number");
    hasNumber = true;
    text = &after;
    i = j;
  }
  if (leftAlign)
    zeroPad = false; // as printf: "-" wins over "0"
}

std::string FramePattern::Name(long long Frame) const {
  if (!hasNumber)
    return before;
  const bool negative = Frame < 0;
  std::string digits = std::to_string(Frame);
  // Cutting the sign from the text avoids negating Frame, which would overflow for the smallest
  // long long.
  if (negative)
    digits.erase(0, 1);
  std::string number = negative ? "-" : "";
  const std::size_t size = digits.size() + number.size();
  const std::size_t padding = std::size_t(width) > size ? std::size_t(width) - size : 0;
  // Zeros go between sign and digits, spaces outside both: -5 gives "-05" for %03d and " -5" for
  // %3d.
  if (zeroPad)
    number += std::string(padding, '0') + digits;
  else if (leftAlign)
    number += digits + std::string(padding, ' ');
  else
    number = std::string(padding, ' ') + number + digits;
  return before + number + after;
}

} // namespace stelvane
