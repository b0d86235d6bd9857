#pragma once

#include <array>

#include "scene/CloudCamera.h"
#include "scene/CloudPoints.h"

namespace stelvane {

// How large the box of placed space [Min, Max] shows in a picture Width x Height seen through
// Projection: the side, in pixels, of a square as large as the part of the picture that the
// rectangle its corners span in either eye covers (its part in front of the eyes, where it reaches
// past them); -1 when it lies wholly outside both eyes' pictures or behind the eyes.
double BoxOnScreen(const CloudProjection& Projection, const std::array<double, 3>& Min,
                   const std::array<double, 3>& Max, int Width, int Height) noexcept;

// The same for a box of Cloud's file coordinates (x, y, z from Min to Max), placed as Cloud
// places its points.
double FileBoxOnScreen(const CloudPoints& Cloud, const CloudProjection& Projection, const double Min[3],
                       const double Max[3], int Width, int Height) noexcept;

} // namespace stelvane
