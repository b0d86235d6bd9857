#pragma once

#include "raster/Canvas.h"
#include "scene/RenderSettings.h"
#include "scene/Scene.h"
#include "scene/StereoProjection.h"

namespace stelvane {

// The straightforward anaglyph renderer the frame pipeline replaced, kept as the reference that
// tests, benchmarks and fuzzers hold the pipeline's pictures against: draws both point sets in red
// and in cyan into two full bitmaps, clears them completely every draw and merges them into the red
// one. A draw allocates nothing.
class ReferenceRenderer {
public:
  static constexpr int DefaultWidth = 1200;
  static constexpr int DefaultHeight = 800;

  explicit ReferenceRenderer(int Width = DefaultWidth, int Height = DefaultHeight);
  ReferenceRenderer(const ReferenceRenderer&) = delete;
  ReferenceRenderer& operator=(const ReferenceRenderer&) = delete;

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
