#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace stelvane {

// The viewer's command line: an optional file to open at start, or a question for the terminal.
struct StartOptions {
  std::string FileName; // empty: start with empty point sets
  bool Help = false;
  bool Version = false;
};

// A command line the viewer cannot follow; what() says why.
class StartUsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Reads the arguments after the program name; "--" ends the options, so any name can be opened.
StartOptions ParseStartOptions(const std::vector<std::string>& Args);

extern const char* const StartUsage;

} // namespace stelvane
