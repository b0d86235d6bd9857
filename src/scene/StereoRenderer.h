#pragma once

#include "raster/Canvas.h"
#include "scene/Scene.h"
#include "scene/StereoProjection.h"

namespace stelvane {

// What one draw reads from the viewer's controls.
struct RenderSettings {
  int Tilt = 0;                 // degrees, -90 to 90
  double EyeSpacing = 100;      // half of it is the eyes' offset from the centre
  double ScreenDistance = 4000; // depth of the eyes
  bool ConnectDots = false;     // data set as polylines instead of dots
  bool SphereDots = false;      // sphere set as dots instead of polylines
  bool Invert = false;          // black background and OR merge instead of white and AND
  double Zoom = 1;              // scale of the projected picture about its centre, 1/8 to 8
  // Inks of the two images: RedInk for the eye at +HalfEyeSpacing, CyanInk for the one at minus.
  // Other glasses swap or replace them; the merge rule stays AND on white, OR on black.
  TColor RedInk = clRed;
  TColor CyanInk = clCyan;
};

// The anaglyph renderer: draws both point sets in red and in cyan into its two bitmaps and merges
// them into the red one. A draw allocates nothing.
class StereoRenderer {
public:
  static constexpr int DefaultWidth = 1200;
  static constexpr int DefaultHeight = 800;

  explicit StereoRenderer(int Width = DefaultWidth, int Height = DefaultHeight);
  StereoRenderer(const StereoRenderer&) = delete;
  StereoRenderer& operator=(const StereoRenderer&) = delete;

  // One full draw. Points without a drawable projection are left out, and in line mode the next
  // drawable point starts a new polyline. The picture is RedBitmap() afterwards.
  void Draw(const PointSet& DataPoints, const PointSet& SpherePoints, const RenderSettings& Settings);
  void Draw(const Scene& S, const RenderSettings& Settings) { Draw(S.DataPoints, S.SpherePoints, Settings); }

  const TBitmap& RedBitmap() const noexcept { return redBitmap; }
  const TBitmap& CyanBitmap() const noexcept { return cyanBitmap; }

private:
  void clear(TColor Background);
  void drawSet(const PointSet& Points, bool AsLines, const TiltedView& View);
  void drawDots(const PointSet& Points, const TiltedView& View);
  void drawLines(const PointSet& Points, const TiltedView& View);

  TBitmap redBitmap;
  TBitmap cyanBitmap;
  TCanvas red;
  TCanvas cyan;
};

} // namespace stelvane
