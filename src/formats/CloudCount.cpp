#include "formats/CloudCount.h"

#include "common/DigitGroups.h"

namespace stelvane {

std::string SampleText(const CloudCount& Count) {
  return GroupedDigits(Count.Shown) + " of " + GroupedDigits(Count.InFile) +
         (Count.InFile == 1 ? " point" : " points");
}

} // namespace stelvane
