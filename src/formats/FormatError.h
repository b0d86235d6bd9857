#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/Errors.h"

namespace stelvane {

// A fault a reader found in its file: what() is "<place>: <what>", or "<what>" alone where no
// place applies. The entry point puts the file's name in front.
class EFormatError : public EStelvaneError {
public:
  explicit EFormatError(const std::string& What) : EStelvaneError(What) {}
  EFormatError(const std::string& Place, const std::string& What) : EStelvaneError(Place + ": " + What) {}
};

// A piece of a file's text for a message, in quotes: at most 40 characters, "..." where cut.
std::string QuoteText(std::string_view Text);

// "vertex 1204 of 5000": the place of the Index-th record (counted from 1) of Count.
std::string RecordPlace(const char* Kind, std::uint64_t Index, std::uint64_t Count);

} // namespace stelvane
