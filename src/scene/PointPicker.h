#pragma once

#include "scene/CloudFilter.h"
#include "scene/CloudPoints.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace stelvane {

class ThreadPool;

// Where a point lands for picking: the pixel midway between the two eyes' dots, and how near the
// viewer it stands (larger is nearer).
struct PickPlace {
  double Column; // midway between RedColumn and CyanColumn
  double Row;
  double Nearness;
  double RedColumn = 0; // of each eye's dot
  double CyanColumn = 0;
};

// The view a pick is made in: where a point of the cloud, in the coordinates the cloud stores,
// lands. False for a point with no place on the picture.
class PickView {
public:
  virtual ~PickView() = default;
  virtual bool Place(double X, double Y, double Z, PickPlace& Out) const noexcept = 0;
  // Place for Count points of three columns at once: Placed[k] says whether Out[k] holds a place.
  // A view may do it faster than one at a time; it must give the same places.
  virtual void PlaceAll(const double* X, const double* Y, const double* Z, int Count, PickPlace* Out,
                        std::uint8_t* Placed) const noexcept {
    for (int k = 0; k < Count; ++k)
      Placed[k] = Place(X[k], Y[k], Z[k], Out[k]);
  }
};

// The point a click picks and where it landed.
struct PickedPoint {
  std::size_t Index; // in the cloud
  PickPlace Place;
};

// Within this many pixels of the cursor a drawn point is picked.
inline constexpr double PickRadius = 5;

// The point of Cloud shown by Filter that lands nearest (Column, Row) in View, within Radius
// pixels; among those in the same ring of whole pixels around the cursor the nearest the viewer,
// then the later record, as a draw lets it cover the others. None on background.
// Threads share the search where given; the pick is the same for any number.
std::optional<PickedPoint> PickPoint(const CloudPoints& Cloud, const CloudRuns& Runs,
                                     const CloudFilter& Filter, const PickView& View, double Column,
                                     double Row, double Radius = PickRadius, ThreadPool* Threads = nullptr);

} // namespace stelvane
