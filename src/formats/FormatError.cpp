#include "formats/FormatError.h"

namespace stelvane {

std::string QuoteText(std::string_view Text) {
  constexpr std::size_t longest = 40;
  // Appended piece by piece: GCC 12 warns wrongly about a literal plus a temporary in Release.
  std::string quoted(1, '\'');
  quoted.append(Text.substr(0, longest));
  if (Text.size() > longest)
    quoted.append("...");
  quoted.push_back('\'');
  return quoted;
}

std::string RecordPlace(const char* Kind, std::uint64_t Index, std::uint64_t Count) {
  return std::string(Kind) + " " + std::to_string(Index) + " of " + std::to_string(Count);
}

} // namespace stelvane
