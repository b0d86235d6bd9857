#pragma once

#include <string>
#include <string_view>

namespace stelvane {

// Text made safe to print on a terminal: every control byte (below 32, and 127) becomes \xNN,
// so that text taken from a file can neither move the cursor nor send escape sequences.
std::string TerminalText(std::string_view Text);

} // namespace stelvane
