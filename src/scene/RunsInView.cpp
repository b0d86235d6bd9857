// Each condition for a point to show, in front of the eyes and within a margin of one side of
// one eye's picture, multiplied out by the point's distance to the eyes' plane (positive for every
// point drawn), is a linear inequality in the point: A . p + B >= 0. Placement and tilt are
// affine, so each is one in the stored coordinates too, and a box's largest and smallest values
// of it lie at corners picked by the signs of A: a few multiplications a box, with no division.
#include "scene/RunsInView.h"

#include <algorithm>
#include <cmath>

namespace stelvane {

namespace {

// Near, top, bottom, then the red eye's left and right, then the cyan eye's.
constexpr int SideCount = 7;

enum class Seen { Outside, Partly, Inside };

class ViewSides {
public:
  // Valid: the view is one this test knows (eyes in front of the screen, near points cut).
  // Extent: the largest magnitude of a coordinate of the cloud.
  ViewSides(const CloudProjection& Projection, int Width, int Height, int Reach, double Extent) noexcept {
    const ViewGeometry& g = Projection.View.View;
    const double d = g.ScreenDistance, e = g.HalfEyeSpacing, zoom = g.Zoom;
    Valid = g.NearCut && d > 0 && std::isfinite(d) && zoom > 0 && std::isfinite(zoom) && std::isfinite(e);
    const double s = Projection.View.Sin, c = Projection.View.Cos;
    // Linear functions of the view point v (after the placement): coefficients of x, y, z, and 1.
    using Linear = std::array<double, 4>;
    const Linear toEye{0, -c, -s, d}, tiltedZ{0, -s, c, 0};
    const Linear red{1, 0, 0, -e}, cyan{1, 0, 0, e}; // x - e and x + e
    const auto sum = [](double P, const Linear& U, double Q, const Linear& V) {
      return Linear{P * U[0] + Q * V[0], P * U[1] + Q * V[1], P * U[2] + Q * V[2], P * U[3] + Q * V[3]};
    };
    // The pixel a point lands on is its value rounded: half a pixel more, and the dot's reach.
    const double m = Reach + 1, cx = g.CentreX, cy = g.CentreY, w = Width - 1, h = Height - 1;
    const Linear inView[SideCount] = {
        toEye,
        sum(cy + m, toEye, zoom * d, tiltedZ),
        sum(h + m - cy, toEye, -zoom * d, tiltedZ),
        sum(cx + m + zoom * e, toEye, zoom * d, red),
        sum(w + m - cx - zoom * e, toEye, -zoom * d, red),
        sum(cx + m - zoom * e, toEye, zoom * d, cyan),
        sum(w + m - cx + zoom * e, toEye, -zoom * d, cyan),
    };
    const CloudPlacement& place = Projection.Place;
    for (int k = 0; k < SideCount; ++k) {
      const Linear& f = inView[k];
      b[k] = f[3] + f[0] * place.B[0] + f[1] * place.B[1] + f[2] * place.B[2];
      double size = std::fabs(b[k]);
      for (int axis = 0; axis < 3; ++axis) {
        const double coefficient =
            f[0] * place.M[0][axis] + f[1] * place.M[1][axis] + f[2] * place.M[2][axis];
        a[k][axis] = coefficient;
        far[k][axis] = coefficient > 0 ? 3 + axis : axis;
        near[k][axis] = coefficient > 0 ? axis : 3 + axis;
        size += std::fabs(coefficient) * Extent;
      }
      slack[k] = 1e-9 * size;
      Valid = Valid && std::isfinite(slack[k]);
    }
  }

  bool Valid;

  // With Inner false, Partly stands for Inside too.
  template <bool Inner> Seen Of(const CloudRuns::Box& Box) const noexcept {
    const double* const corners = Box.Low; // Low, then High
    static_assert(sizeof(CloudRuns::Box) == 6 * sizeof(double));
    unsigned fails = 0, holds = 0;
    for (int k = 0; k < SideCount; ++k) {
      const double most =
          b[k] + a[k][0] * corners[far[k][0]] + a[k][1] * corners[far[k][1]] + a[k][2] * corners[far[k][2]];
      fails |= unsigned(most < -slack[k]) << k; // NaN neither fails nor holds
    }
    // The sides of both eyes' pictures: failing one of each eye's pair leaves the box unseen.
    const auto outside = [](unsigned Fails) {
      return (Fails & 7u) != 0 || ((Fails & 0x18u) != 0 && (Fails & 0x60u) != 0);
    };
    if (outside(fails))
      return Seen::Outside;
    if constexpr (!Inner)
      return Seen::Partly;
    for (int k = 0; k < SideCount; ++k) {
      const double least = b[k] + a[k][0] * corners[near[k][0]] + a[k][1] * corners[near[k][1]] +
                           a[k][2] * corners[near[k][2]];
      holds |= unsigned(least > slack[k]) << k;
    }
    return (holds & 7u) == 7u && ((holds & 0x18u) == 0x18u || (holds & 0x60u) == 0x60u) ? Seen::Inside
                                                                                        : Seen::Partly;
  }

private:
  // Each side: A . p + B >= 0, and for each axis which of a box's values makes it largest and
  // which smallest: the place among Low[0..2], High[0..2] of the box.
  double a[SideCount][3];
  int far[SideCount][3];
  int near[SideCount][3];
  double b[SideCount];
  double slack[SideCount]; // what rounding may leave of a value for the boxes of this cloud
};

} // namespace

bool ChooseRunsInView(const CloudRuns& Runs, const CloudProjection& Projection, int Width, int Height,
                      int Reach, std::vector<std::uint32_t>& Blocks) {
  Blocks.clear();
  const std::vector<CloudRuns::Box>& groups = Runs.Groups();
  const std::vector<CloudRuns::Box>& bundles = Runs.Bundles();
  const std::vector<CloudRuns::Box>& blocks = Runs.Blocks();
  double extent = 0;
  for (const CloudRuns::Box& group : groups)
    for (int a = 0; a < 3; ++a)
      extent = std::max({extent, std::fabs(group.Low[a]), std::fabs(group.High[a])});
  const ViewSides view(Projection, Width, Height, Reach, extent);
  // The whole cloud in view is common, and needs no list of all its blocks.
  std::size_t inside = 0;
  while (inside < groups.size() && (!view.Valid || view.Of<true>(groups[inside]) == Seen::Inside))
    ++inside;
  if (inside == groups.size())
    return true;
  const auto take = [&](std::size_t From, std::size_t To) {
    for (std::size_t b = From; b < std::min(To, blocks.size()); ++b)
      Blocks.push_back(std::uint32_t(b));
  };
  take(0, inside * CloudRuns::GroupBlocks);
  for (std::size_t g = inside; g < groups.size(); ++g) {
    const Seen group = view.Of<true>(groups[g]);
    if (group != Seen::Partly) {
      if (group == Seen::Inside)
        take(g * CloudRuns::GroupBlocks, (g + 1) * CloudRuns::GroupBlocks);
      continue;
    }
    // Files scan in lines: a group is often a long strip, of which a bundle shows or not.
    constexpr std::size_t perGroup = CloudRuns::GroupBlocks / CloudRuns::BundleBlocks;
    for (std::size_t n = g * perGroup; n < std::min(bundles.size(), (g + 1) * perGroup); ++n) {
      const Seen bundle = view.Of<true>(bundles[n]);
      if (bundle != Seen::Partly) {
        if (bundle == Seen::Inside)
          take(n * CloudRuns::BundleBlocks, (n + 1) * CloudRuns::BundleBlocks);
        continue;
      }
      for (std::size_t b = n * CloudRuns::BundleBlocks;
           b < std::min(blocks.size(), (n + 1) * CloudRuns::BundleBlocks); ++b)
        if (view.Of<false>(blocks[b]) != Seen::Outside)
          Blocks.push_back(std::uint32_t(b));
    }
  }
  return false;
}

} // namespace stelvane
