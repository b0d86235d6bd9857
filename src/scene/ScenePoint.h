#pragma once

#include <cstdint>
#include <vector>

namespace stelvane {

// One point of a point set. PenUp starts a new polyline in line drawing.
// X: right of the view centre; Y: depth toward the viewer; Z: downward; all in pixels.
struct ScenePoint {
  std::uint8_t PenUp = 0;
  double X = 0;
  double Y = 0;
  double Z = 0;

  bool operator==(const ScenePoint&) const = default;
};
static_assert(sizeof(ScenePoint) <= 32);

// A point set: record order is drawing order.
using PointSet = std::vector<ScenePoint>;

} // namespace stelvane
