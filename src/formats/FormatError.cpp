#include "formats/FormatError.h"

namespace stelvane {

std::string QuoteText(std::string_view Text) {
  constexpr std::size_t longest = 40;
  if (Text.size() <= longest)
    return "'" + std::string(Text) + "'";
  return "'" + std::string(Text.substr(0, longest)) + "...'";
}

std::string RecordPlace(const char* Kind, std::uint64_t Index, std::uint64_t Count) {
  return std::string(Kind) + " " + std::to_string(Index) + " of " + std::to_string(Count);
}

} // namespace stelvane
