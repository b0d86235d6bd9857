#include "scene/RunsInView.h"

#include <algorithm>
#include <cmath>

namespace stelvane {

namespace {

enum class Seen { Outside, Partly, Inside };

// Where the box's points may land. Seen from in front of the eyes, the central projection maps
// the box's points into the rectangle its corners span; a box that reaches to or behind the eyes
// may land anywhere. The corners are placed with the rounding of a draw; what the roundings of
// single points may add is covered by a pixel and a relative margin.
Seen seen(const CloudRuns::Box& Box, const CloudProjection& Projection, int Width, int Height,
          double Reach) noexcept {
  const ViewGeometry& g = Projection.View.View;
  const double sin = Projection.View.Sin, cos = Projection.View.Cos;
  double rows[2] = {INFINITY, -INFINITY}, reds[2] = {INFINITY, -INFINITY}, cyans[2] = {INFINITY, -INFINITY};
  int behind = 0;
  double largest = std::fabs(g.ScreenDistance);
  for (int corner = 0; corner < 8; ++corner) {
    double x, y, z;
    Projection.Place.Apply(corner & 1 ? Box.High[0] : Box.Low[0], corner & 2 ? Box.High[1] : Box.Low[1],
                           corner & 4 ? Box.High[2] : Box.Low[2], x, y, z);
    const double tiltedY = y * cos + z * sin, tiltedZ = -y * sin + z * cos;
    const double toEye = g.ScreenDistance - tiltedY;
    largest = std::max({largest, std::fabs(tiltedY)});
    if (!(toEye > 1e-9 * largest)) { // NaN too
      // Wholly behind only when clearly so: a point inside then rounds behind as well.
      behind += toEye < -1e-9 * largest ? 1 : 9;
      continue;
    }
    const double k = g.ScreenDistance / toEye, e = g.HalfEyeSpacing;
    const double row = g.CentreY + g.Zoom * (tiltedZ * k);
    const double red = g.CentreX + g.Zoom * (e + (x - e) * k);
    const double cyan = g.CentreX + g.Zoom * ((x + e) * k - e);
    rows[0] = std::min(rows[0], row), rows[1] = std::max(rows[1], row);
    reds[0] = std::min(reds[0], red), reds[1] = std::max(reds[1], red);
    cyans[0] = std::min(cyans[0], cyan), cyans[1] = std::max(cyans[1], cyan);
  }
  if (behind == 8)
    return Seen::Outside;
  if (behind > 0)
    return Seen::Partly;
  const double spans[3][2] = {{rows[0], rows[1]}, {reds[0], reds[1]}, {cyans[0], cyans[1]}};
  double far = 0;
  for (const auto& span : spans) {
    if (!std::isfinite(span[0]) || !std::isfinite(span[1]))
      return Seen::Partly;
    far = std::max({far, std::fabs(span[0]), std::fabs(span[1])});
  }
  const double margin = Reach + 1 + 1e-9 * far;
  const auto meets = [&](const double* Span, int Size) { return Span[1] >= -margin && Span[0] <= Size - 1 + margin; };
  const auto within = [&](const double* Span, int Size) { return Span[0] >= 0 && Span[1] <= Size - 1; };
  if (!meets(rows, Height) || !(meets(reds, Width) || meets(cyans, Width)))
    return Seen::Outside;
  return within(rows, Height) && (within(reds, Width) || within(cyans, Width)) ? Seen::Inside : Seen::Partly;
}

} // namespace

void ChooseRunsInView(const CloudRuns& Runs, const CloudProjection& Projection, int Width, int Height,
                      int Reach, std::vector<std::uint32_t>& Blocks) {
  Blocks.clear();
  const std::vector<CloudRuns::Box>& groups = Runs.Groups();
  const std::vector<CloudRuns::Box>& blocks = Runs.Blocks();
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const Seen group = seen(groups[g], Projection, Width, Height, Reach);
    if (group == Seen::Outside)
      continue;
    const std::size_t end = std::min(blocks.size(), (g + 1) * CloudRuns::GroupBlocks);
    for (std::size_t b = g * CloudRuns::GroupBlocks; b < end; ++b)
      if (group == Seen::Inside || seen(blocks[b], Projection, Width, Height, Reach) != Seen::Outside)
        Blocks.push_back(std::uint32_t(b));
  }
}

} // namespace stelvane
