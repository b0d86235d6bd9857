#pragma once

#include "raster/Bitmap.h"

namespace stelvane {

// Draws the line from (X0, Y0) toward (X1, Y1), end point excluded, into Target, touching only its
// visible pixels. With n = max(|dx|, |dy|), pixel i (0 <= i < n) steps i along the major axis and
// round-half-up(i * |minor delta| / n) along the minor one, whether or not the line is clipped.
// The cost is bounded by the bitmap's size, however far away the end points lie.
void DrawClippedLine(TBitmap& Target, int X0, int Y0, int X1, int Y1, TColor Color) noexcept;

} // namespace stelvane
