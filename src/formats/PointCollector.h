#pragma once

#include <cmath>
#include <cstdint>

#include "formats/PointScaling.h"
#include "scene/ScenePoint.h"

namespace stelvane {

// Gathers the points of a file as a reader finds them: the pen-up rule, the extremes, and room
// for the points within the memory the machine can give.
class TPointCollector {
public:
  // Prepares for Count points as the file claims them, holding room for at most Bound at first
  // (a header may lie). Throws EFormatError when Count points would not fit in memory.
  void Expect(std::uint64_t Count, std::uint64_t Bound);
  // Room for about Count points as a reader estimates them, when memory allows: an estimate
  // is no reason to refuse a file.
  void Guess(std::uint64_t Count);

  // Stores the point of file coordinates x, y, z as X = x, Y = y, Z = -z; a NaN lifts the pen
  // instead. False, and nothing stored, when a coordinate is infinite.
  bool Add(double X, double Y, double Z) {
    // One test for all three: the difference of a value and itself is 0 only when it is finite.
    if (!((X - X) + (Y - Y) + (Z - Z) == 0))
      return notFinite(X, Y, Z);
    if (points.size() == points.capacity()) [[unlikely]]
      grow();
    const ScenePoint point{penUp, X, Y, -Z};
    points.push_back(point);
    penUp = 0;
    extremes.Include(point);
    return true;
  }

  // The points, centred and scaled as the import does; a coordinate all points share stays at
  // 0. Throws EFormatError when the file held no point.
  PointSet Finish(int BitmapHeight);

private:
  bool notFinite(double X, double Y, double Z) noexcept;
  void grow();
  void reserve(std::uint64_t Count);

  PointSet points;
  TPointExtremes extremes;
  std::uint8_t penUp = 1;
};

} // namespace stelvane
