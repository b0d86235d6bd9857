#pragma once

namespace stelvane {

// A point of whole pixel coordinates (two 32-bit signed numbers).
struct TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
};

} // namespace stelvane
