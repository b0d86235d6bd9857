#include "TerminalText.h"

namespace stelvane {

std::string TerminalText(std::string_view Text) {
  static constexpr char hexDigits[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(Text.size());
  for (const char c : Text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      shown += "\\x";
      shown += hexDigits[byte >> 4];
      shown += hexDigits[byte & 15];
    } else {
      shown += c;
    }
  }
  return shown;
}

} // namespace stelvane
