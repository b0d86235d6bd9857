#include "scene/InkPlane.h"

#include <algorithm>

namespace stelvane {

InkPlane::InkPlane(int Width, int Height)
    : width(std::max(Width, 0)), height(std::max(Height, 0)),
      stride((std::ptrdiff_t(width) + TileWidth - 1) / TileWidth * TileWidth),
      // A spare word: the 16-bit write of a plus on the last row may reach past its row's end.
      words(std::size_t(stride / TileWidth) * std::size_t(height) + 1) {}

} // namespace stelvane
