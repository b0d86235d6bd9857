#pragma once

namespace stelvane {

// A rectangle of whole pixels: columns Left..Right-1, rows Top..Bottom-1.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  bool operator==(const TRect&) const = default;
};

} // namespace stelvane
