#include "formats/PointCollector.h"

#include <algorithm>

#include "common/AvailableMemory.h"
#include "common/HugePages.h"
#include "formats/FormatError.h"

namespace stelvane {

namespace {

constexpr std::uint64_t firstGrowth = 1024;
constexpr std::uint64_t quietlyAllowed = (std::uint64_t(16) << 20) / StoredPointBytes; // points in 16 MiB
// What a sample leaves of the available memory to the pictures and the system: a quarter, and
// never less than this.
constexpr std::uint64_t spareBytes = std::uint64_t(64) << 20;

// The points that fit in the memory the process can still obtain, besides those it holds.
std::uint64_t pointsThatFit() {
  const std::uint64_t available = AvailableMemoryBytes();
  const std::uint64_t spare = std::max(available / 4, spareBytes);
  return available > spare ? (available - spare) / StoredPointBytes : 0;
}

} // namespace

TPointCollector::TPointCollector(std::uint64_t MaxPoints) {
  if (MaxPoints != 0)
    sampler.SetLimit(MaxPoints);
}

bool TPointCollector::notFinite(double X, double Y, double Z) noexcept {
  if (std::isnan(X) || std::isnan(Y) || std::isnan(Z)) {
    penUp = 1;
    return true;
  }
  return false;
}

// Room for Count points, or as many of them as the limit and memory allow, in huge pages where
// the system has them: faulting fresh memory in page by page can cost more than reading the
// file. False when memory gives too little more to be worth the copy.
bool TPointCollector::reserve(std::uint64_t Count) {
  Count = std::min({Count, sampler.Limit(), static_cast<std::uint64_t>(points.max_size())});
  if (Count <= points.capacity())
    return true;
  // Asking costs about a millisecond, more than a small file takes to read.
  if (Count > quietlyAllowed)
    Count = std::min(Count, std::max(pointsThatFit(), firstGrowth));
  if (Count <= points.capacity() + points.capacity() / 8)
    return false;
  PointSet bigger;
  bigger.reserve(Count);
  AdviseHugePages(bigger.data(), Count * StoredPointBytes);
  bigger.assign(points.begin(), points.end());
  points.swap(bigger);
  sampler.SetRoom(points.capacity());
  return true;
}

void TPointCollector::Expect(std::uint64_t Count, std::uint64_t Bound) {
  const std::uint64_t claimed = std::min(Count, Bound);
  if (claimed > quietlyAllowed)
    sampler.SetLimit(std::min(sampler.Limit(), std::max(pointsThatFit(), firstGrowth)));
  sampler.Expect(claimed);
  reserve(claimed / sampler.Step() + (claimed % sampler.Step() != 0));
}

void TPointCollector::Guess(std::uint64_t Count) {
  if (Count <= quietlyAllowed || Count <= AvailableMemoryBytes() / 2 / StoredPointBytes)
    reserve(Count);
}

// The slow way of Add: makes room or thins the kept points until the sampler decides on the point.
bool TPointCollector::settle(TPointSampler::TChoice Choice) {
  for (;; Choice = sampler.Again()) {
    switch (Choice) {
    case TPointSampler::scKeep:
      return true;
    case TPointSampler::scSkip:
      return false;
    case TPointSampler::scFull:
      makeRoom();
      break;
    case TPointSampler::scThin:
      thin();
      break;
    }
  }
}

// Memory that cannot give more room sets the limit at what is held: from then on a sample.
void TPointCollector::makeRoom() {
  const std::uint64_t held = points.capacity();
  if (!reserve(std::max<std::uint64_t>(firstGrowth, held + held / 2)))
    sampler.SetLimit(points.size());
}

// Keeps every other point, the first included, and the extremes of those kept. A pen lifted at a
// dropped point passes to the next point kept.
void TPointCollector::thin() noexcept {
  extremes = {};
  std::size_t kept = 0;
  for (std::size_t i = 0; i < points.size(); i += 2) {
    ScenePoint point = points[i];
    if (i > 0 && points[i - 1].PenUp)
      point.PenUp = 1;
    points[kept++] = point;
    extremes.Include(point);
  }
  if (points.size() % 2 == 0 && !points.empty() && points.back().PenUp)
    penUp = 1;
  points.resize(kept);
}

bool TPointCollector::scaleKept() noexcept {
  for (ScenePoint& p : points)
    if (p.Has & paColour) {
      p.Red = Narrow(p.Red);
      p.Green = Narrow(p.Green);
      p.Blue = Narrow(p.Blue);
    }
  scaled = true;
  return true;
}

PointSet TPointCollector::Finish(int BitmapHeight) {
  if (points.empty())
    throw EFormatError("the file holds no points");
  CentreAndScale(points, extremes, BitmapHeight, TFlatExtent::feCentre);
  return std::move(points);
}

} // namespace stelvane
