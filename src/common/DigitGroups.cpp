#include "common/DigitGroups.h"

namespace stelvane {

std::string GroupedDigits(std::uint64_t Count) {
  const std::string digits = std::to_string(Count);
  std::string grouped;
  grouped.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0)
      grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

} // namespace stelvane
