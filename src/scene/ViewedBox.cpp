#include "scene/ViewedBox.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace stelvane {

namespace {

// How near the eyes' depth a box straddling it is cut: its part in front still projects finitely.
constexpr double NearGap = 1;

} // namespace

double BoxOnScreen(const CloudProjection& Projection, const std::array<double, 3>& Min,
                   const std::array<double, 3>& Max, int Width, int Height) noexcept {
  const TiltedView& tilted = Projection.View;
  const ViewGeometry& view = tilted.View;
  // The corners in the tilted view: across, the depth still to the eyes, and down.
  double x[8], gap[8], down[8];
  bool inFront = false;
  for (int corner = 0; corner < 8; ++corner) {
    ScenePoint p;
    p.X = corner & 1 ? Max[0] : Min[0];
    p.Y = corner & 2 ? Max[1] : Min[1];
    p.Z = corner & 4 ? Max[2] : Min[2];
    Projection.Place.Apply(p);
    x[corner] = p.X;
    gap[corner] = view.ScreenDistance - (p.Y * tilted.Cos + p.Z * tilted.Sin);
    down[corner] = -p.Y * tilted.Sin + p.Z * tilted.Cos;
    inFront = inFront || gap[corner] > NearGap;
  }
  if (!inFront)
    return -1; // wholly at or behind the eyes: nothing of it shows
  double top = DBL_MAX, bottom = -DBL_MAX, left = DBL_MAX, right = -DBL_MAX;
  const auto include = [&](double X, double Gap, double Down) {
    const double k = view.ScreenDistance / Gap, e = view.HalfEyeSpacing, zoom = view.Zoom;
    const double row = view.CentreY + zoom * (Down * k);
    const double red = view.CentreX + zoom * (e + (X - e) * k), cyan = view.CentreX + zoom * ((X + e) * k - e);
    top = std::min(top, row);
    bottom = std::max(bottom, row);
    left = std::min({left, red, cyan});
    right = std::max({right, red, cyan});
  };
  for (int corner = 0; corner < 8; ++corner) {
    if (gap[corner] > NearGap)
      include(x[corner], gap[corner], down[corner]);
    // Where an edge from this corner crosses the cut, its part in front ends.
    for (int axis = 1; axis < 8; axis <<= 1) {
      const int other = corner | axis;
      if (other == corner || (gap[corner] > NearGap) == (gap[other] > NearGap))
        continue;
      const double t = (gap[corner] - NearGap) / (gap[corner] - gap[other]);
      include(x[corner] + t * (x[other] - x[corner]), NearGap, down[corner] + t * (down[other] - down[corner]));
    }
  }
  // What of it the picture shows: the rectangle cut to the picture, as the side of a square as large.
  const double across = std::min(right, double(Width)) - std::max(left, 0.0);
  const double upDown = std::min(bottom, double(Height)) - std::max(top, 0.0);
  if (!(across >= 0 && upDown >= 0) || left >= Width || top >= Height)
    return -1;
  return std::sqrt(std::max(across, 1.0) * std::max(upDown, 1.0));
}

double FileBoxOnScreen(const CloudPoints& Cloud, const CloudProjection& Projection, const double Min[3],
                       const double Max[3], int Width, int Height) noexcept {
  // The placing scales and negates each axis on its own: the corners' images bound the placed box.
  const std::array<double, 3> a = Cloud.PlaceFilePoint(Min[0], Min[1], Min[2]);
  const std::array<double, 3> b = Cloud.PlaceFilePoint(Max[0], Max[1], Max[2]);
  return BoxOnScreen(Projection, {std::min(a[0], b[0]), std::min(a[1], b[1]), std::min(a[2], b[2])},
                     {std::max(a[0], b[0]), std::max(a[1], b[1]), std::max(a[2], b[2])}, Width, Height);
}

} // namespace stelvane
