#include "formats/PointCollector.h"

#include <algorithm>

#include "common/HugePages.h"
#include "formats/FormatError.h"

namespace stelvane {

namespace {

constexpr std::uint64_t firstGrowth = 1024;

} // namespace

bool TPointCollector::notFinite(double X, double Y, double Z) noexcept {
  if (std::isnan(X) || std::isnan(Y) || std::isnan(Z)) {
    penUp = 1;
    return true;
  }
  return false;
}

// Room for Count points, in huge pages where the system has them: faulting fresh memory in page
// by page can cost more than reading the file.
void TPointCollector::reserve(std::uint64_t Count) {
  if (Count <= points.capacity())
    return;
  PointSet bigger;
  bigger.reserve(Count);
  AdviseHugePages(bigger.data(), Count * sizeof(ScenePoint));
  bigger.assign(points.begin(), points.end());
  points.swap(bigger);
}

void TPointCollector::Expect(std::uint64_t Count, std::uint64_t Bound) {
  reserve(std::min(Count, Bound));
}

void TPointCollector::grow() {
  reserve(std::max<std::uint64_t>(firstGrowth, points.capacity() + points.capacity() / 2));
}

PointSet TPointCollector::Finish(int BitmapHeight) {
  if (points.empty())
    throw EFormatError("the file holds no points");
  CentreAndScale(points, extremes, BitmapHeight, TFlatExtent::feCentre);
  return std::move(points);
}

} // namespace stelvane
