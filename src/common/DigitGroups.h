#pragma once

#include <cstdint>
#include <string>

namespace stelvane {

// A count with a comma between groups of three digits, whatever the locale: "10,683".
std::string GroupedDigits(std::uint64_t Count);

} // namespace stelvane
