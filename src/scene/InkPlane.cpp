#include "scene/InkPlane.h"

#include <algorithm>

namespace stelvane {

InkPlane::InkPlane(int Width, int Height)
    : width(std::max(Width, 0)), height(std::max(Height, 0)),
      stride((std::ptrdiff_t(width) + TileWidth - 1) / TileWidth * TileWidth),
      words(std::size_t(stride / TileWidth) * std::size_t(height) + 2) {}

} // namespace stelvane
