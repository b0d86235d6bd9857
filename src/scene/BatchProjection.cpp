#include "scene/BatchProjection.h"

#include <cmath>

namespace stelvane {

namespace {

// Where Centre + round(V) lands, exactly as PlaceCoordinate does it, in double arithmetic: below
// 2^51, adding and taking away 1.5 * 2^52 rounds V to an integer, ties to even, as the conversion
// instruction does, and every integer involved is exact; from 2^51 on (and for NaN) the sum lies
// far outside 32 bits, as it does there for PlaceCoordinate.
inline std::uint8_t placeExactly(double Centre, double V, std::int32_t& Out) noexcept {
  constexpr double Rounder = 0x1.8p52;
  const bool small = std::fabs(V) < 0x1p51;
  const double placed = Centre + ((V + Rounder) - Rounder);
  const bool fits = small & (placed >= -0x1p31) & (placed <= 0x1p31 - 1);
  Out = std::int32_t(fits ? placed : 0.0);
  return fits;
}

} // namespace

// A copy for processors with 256-bit vectors beside the baseline one; the loader picks one at start.
// Neither may fuse a multiply and an add, which would round differently from the one-point path.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void ProjectedBatch::Project(const TiltedView& View) noexcept {
  const double d = View.View.ScreenDistance, e = View.View.HalfEyeSpacing, zoom = View.View.Zoom;
  const double centreX = View.View.CentreX, centreY = View.View.CentreY;
  const double sin = View.Sin, cos = View.Cos;
  for (int i = 0; i < Size; ++i) {
    const double x = X[i], tiltedY = Y[i] * cos + Z[i] * sin, tiltedZ = -Y[i] * sin + Z[i] * cos;
    const double depthToEye = d - tiltedY;
    const double k = d / depthToEye;
    std::uint8_t drawable = depthToEye != 0;
    drawable &= placeExactly(centreY, zoom * (tiltedZ * k), Row[i]);
    drawable &= placeExactly(centreX, zoom * (e + (x - e) * k), RedColumn[i]);
    drawable &= placeExactly(centreX, zoom * ((x + e) * k - e), CyanColumn[i]);
    Drawable[i] = drawable;
  }
}

} // namespace stelvane
