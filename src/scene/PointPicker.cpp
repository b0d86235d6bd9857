#include "scene/PointPicker.h"

#include "common/ThreadPool.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace stelvane {

namespace {

// Whether any point of Box may land within Radius of the cursor. The boxes' corners land within
// half a pixel of the exact projection, as every point inside does, hence one pixel more.
bool mayHold(const CloudRuns::Box& Box, const PickView& View, double Column, double Row, double Radius) {
  if (Box.Low[0] > Box.High[0])
    return false; // empty
  double x[8], y[8], z[8];
  for (int corner = 0; corner < 8; ++corner) {
    x[corner] = corner & 1 ? Box.High[0] : Box.Low[0];
    y[corner] = corner & 2 ? Box.High[1] : Box.Low[1];
    z[corner] = corner & 4 ? Box.High[2] : Box.Low[2];
  }
  PickPlace at[8];
  std::uint8_t placed[8];
  View.PlaceAll(x, y, z, 8, at, placed);
  double left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
  for (int corner = 0; corner < 8; ++corner) {
    if (!placed[corner])
      return true; // a box reaching behind the eyes: its points are looked at one by one
    left = std::min(left, at[corner].Column), right = std::max(right, at[corner].Column);
    top = std::min(top, at[corner].Row), bottom = std::max(bottom, at[corner].Row);
  }
  const double margin = Radius + 1;
  return Column >= left - margin && Column <= right + margin && Row >= top - margin && Row <= bottom + margin;
}

// The best pick of one run of groups: the ring, then the nearness, then the later record.
struct Best {
  std::optional<PickedPoint> Point;
  double Ring = 0;

  void Offer(std::size_t Index, const PickPlace& At, double Offered) noexcept {
    if (!Point || Offered < Ring || (Offered == Ring && At.Nearness >= Point->Place.Nearness)) {
      Point = PickedPoint{Index, At};
      Ring = Offered;
    }
  }
};

} // namespace

std::optional<PickedPoint> PickPoint(const CloudPoints& Cloud, const CloudRuns& Runs,
                                     const CloudFilter& Filter, const PickView& View, double Column,
                                     double Row, double Radius, ThreadPool* Threads) {
  const auto& groups = Runs.Groups();
  const auto& blocks = Runs.Blocks();
  const int parts = Threads ? std::clamp(int(groups.size()), 1, Threads->Size()) : 1;
  std::vector<Best> found(static_cast<std::size_t>(parts));
  auto search = [&](int Part) {
    Best& best = found[std::size_t(Part)];
    double x[CloudRuns::BlockPoints], y[CloudRuns::BlockPoints], z[CloudRuns::BlockPoints];
    PickPlace places[CloudRuns::BlockPoints];
    std::uint8_t placed[CloudRuns::BlockPoints];
    for (std::size_t g = groups.size() * std::size_t(Part) / std::size_t(parts),
                     gEnd = groups.size() * std::size_t(Part + 1) / std::size_t(parts);
         g < gEnd; ++g) {
      if (!mayHold(groups[g], View, Column, Row, Radius))
        continue;
      for (std::size_t b = g * CloudRuns::GroupBlocks;
           b < std::min(blocks.size(), (g + 1) * CloudRuns::GroupBlocks); ++b) {
        if (!mayHold(blocks[b], View, Column, Row, Radius))
          continue;
        const std::size_t first = b * CloudRuns::BlockPoints;
        const std::size_t n = std::min(CloudRuns::BlockPoints, Cloud.Size() - first);
        Cloud.Coordinates(first, n, x, y, z);
        View.PlaceAll(x, y, z, int(n), places, placed);
        for (std::size_t i = 0; i < n; ++i) {
          if (!placed[i])
            continue;
          const PickPlace& at = places[i];
          const double dc = at.Column - Column, dr = at.Row - Row, squared = dc * dc + dr * dr;
          if (!(squared <= Radius * Radius) || (Filter.Active() && !Filter.Shows(first + i)))
            continue;
          best.Offer(first + i, at, std::ceil(std::sqrt(squared)));
        }
      }
    }
  };
  if (parts > 1)
    Threads->Run(parts, search);
  else
    search(0);
  // The parts in record order, each offered as its points were.
  Best all;
  for (const Best& part : found)
    if (part.Point)
      all.Offer(part.Point->Index, part.Point->Place, part.Ring);
  return all.Point;
}

} // namespace stelvane
