#pragma once

#include <stdexcept>
#include <string>

namespace stelvane {

// A picture file name with at most one printf-style frame number: "%d", "%3d", "%03d", "%-4d";
// "%%" is a percent sign. Read and filled in here, never handed to printf, since it comes from
// the command line.
class FramePattern {
public:
  // Throws std::invalid_argument, saying what is wrong, for any other "%" or for a second number.
  explicit FramePattern(std::string Pattern);

  // The file name for frame Frame (the pattern itself, "%%" read, when it has no number).
  std::string Name(long long Frame) const;
  bool HasNumber() const noexcept { return hasNumber; }

private:
  std::string before, after; // the text around the number, "%%" already read
  bool hasNumber = false;
  bool zeroPad = false;
  bool leftAlign = false;
  int width = 0;
};

} // namespace stelvane
