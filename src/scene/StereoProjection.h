#pragma once

#include <cmath>
#include <cstdint>

namespace stelvane {

// The viewing values of one draw: eyes at depth ScreenDistance, at x = +HalfEyeSpacing (red) and
// -HalfEyeSpacing (cyan); the screen plane's origin lands on pixel (CentreX, CentreY).
struct ViewGeometry {
  double HalfEyeSpacing;
  double ScreenDistance;
  int CentreX;
  int CentreY;
};

// Where one point lands in the two images.
struct StereoPixel {
  int Row;
  int RedColumn;
  int CyanColumn;
};

// Centre + V rounded to the nearest integer, ties to even; false when V is not finite or the
// result does not fit a 32-bit coordinate.
inline bool PlaceCoordinate(int Centre, double V, int& Out) noexcept {
  if (!(std::fabs(V) < 0x1p51))
    return false;
  // Adding 1.5 * 2^52 leaves no fraction bits, so the default rounding mode rounds ties to even.
  const double rounded = (V + 0x1.8p52) - 0x1.8p52;
  const double placed = Centre + rounded;
  if (placed < INT32_MIN || placed > INT32_MAX)
    return false;
  Out = int(placed);
  return true;
}

// Central projection of the point (X, TiltedY, TiltedZ) from both eyes onto the screen plane.
// False when the point has no drawable projection: depth equal to the screen distance, or a
// coordinate that is not finite or does not fit 32 bits.
inline bool ProjectPoint(const ViewGeometry& View, double X, double TiltedY, double TiltedZ,
                         StereoPixel& Out) noexcept {
  const double d = View.ScreenDistance, e = View.HalfEyeSpacing;
  const double depthToEye = d - TiltedY;
  if (depthToEye == 0)
    return false;
  const double k = d / depthToEye;
  return PlaceCoordinate(View.CentreY, TiltedZ * k, Out.Row) &&
         PlaceCoordinate(View.CentreX, e + (X - e) * k, Out.RedColumn) &&
         PlaceCoordinate(View.CentreX, (X + e) * k - e, Out.CyanColumn);
}

} // namespace stelvane
