#include "scene/StereoRenderer.h"

#include <cmath>
#include <numbers>

namespace stelvane {

namespace {

// The plus-shaped dot of five pixels around (X, Y); the common case needs no per-pixel clipping.
inline void drawPlus(TCanvas& Canvas, int X, int Y, TColor Color) {
  TBitmap& b = Canvas.Bitmap();
  if (X >= 1 && Y >= 1 && X < b.Width() - 1 && Y < b.Height() - 1) {
    TColor* row = b.ScanLine(Y) + X;
    row[-1] = row[0] = row[1] = Color;
    b.ScanLine(Y - 1)[X] = Color;
    b.ScanLine(Y + 1)[X] = Color;
    return;
  }
  Canvas.SetPixel(X, Y, Color);
  Canvas.SetPixel(X - 1, Y, Color);
  Canvas.SetPixel(X + 1, Y, Color);
  Canvas.SetPixel(X, Y - 1, Color);
  Canvas.SetPixel(X, Y + 1, Color);
}

void startPolyline(TCanvas& Canvas, int X, int Y) {
  Canvas.MoveTo(X, Y);
  Canvas.SetPixel(X, Y, Canvas.Pen.Color);
}

} // namespace

StereoRenderer::StereoRenderer(int Width, int Height)
    : redBitmap(Width, Height), cyanBitmap(Width, Height), red(redBitmap), cyan(cyanBitmap) {}

void StereoRenderer::Draw(const PointSet& DataPoints, const PointSet& SpherePoints,
                          const RenderSettings& Settings) {
  const double t = Settings.Tilt * std::numbers::pi / 180;
  const double st = std::sin(t), ct = std::cos(t);
  const int w = redBitmap.Width(), h = redBitmap.Height();
  const ViewGeometry view{Settings.EyeSpacing / 2, Settings.ScreenDistance, w / 2, h / 2};

  clear(Settings.Invert ? clBlack : clWhite);
  for (TCanvas* canvas : {&red, &cyan}) {
    canvas->Pen.Style = TPenStyle::psSolid;
    canvas->Brush.Style = TBrushStyle::bsClear;
  }
  red.Pen.Color = clRed;
  cyan.Pen.Color = clCyan;

  tilt(DataPoints, st, ct);
  drawSet(DataPoints, Settings.ConnectDots, view);
  tilt(SpherePoints, st, ct);
  drawSet(SpherePoints, !Settings.SphereDots, view);

  red.CopyMode = Settings.Invert ? SRCPAINT : SRCAND;
  red.Draw(0, 0, cyanBitmap);
}

void StereoRenderer::clear(TColor Background) {
  const int w = redBitmap.Width(), h = redBitmap.Height();
  for (TCanvas* canvas : {&red, &cyan}) {
    canvas->Pen.Style = TPenStyle::psClear;
    canvas->Brush.Style = TBrushStyle::bsSolid;
    canvas->Brush.Color = Background;
    canvas->Rectangle(0, 0, w + 1, h + 1);
  }
}

// Turns the set about the horizontal axis into the tilted copy; X is read from the set itself.
void StereoRenderer::tilt(const PointSet& Points, double Sin, double Cos) {
  tilted.resize(Points.size());
  for (std::size_t i = 0; i < Points.size(); ++i) {
    const ScenePoint& p = Points[i];
    tilted[i] = TiltedPoint{p.Y * Cos + p.Z * Sin, -p.Y * Sin + p.Z * Cos};
  }
}

void StereoRenderer::drawSet(const PointSet& Points, bool AsLines, const ViewGeometry& View) {
  if (AsLines)
    drawLines(Points, View);
  else
    drawDots(Points, View);
}

void StereoRenderer::drawDots(const PointSet& Points, const ViewGeometry& View) {
  for (std::size_t i = 0; i < Points.size(); ++i) {
    StereoPixel px;
    if (!ProjectPoint(View, Points[i].X, tilted[i].Y, tilted[i].Z, px))
      continue;
    drawPlus(red, px.RedColumn, px.Row, clRed);
    drawPlus(cyan, px.CyanColumn, px.Row, clCyan);
  }
}

void StereoRenderer::drawLines(const PointSet& Points, const ViewGeometry& View) {
  bool broken = false; // the point before could not be drawn: the next one starts a polyline
  for (std::size_t i = 0; i < Points.size(); ++i) {
    StereoPixel px;
    if (!ProjectPoint(View, Points[i].X, tilted[i].Y, tilted[i].Z, px)) {
      broken = true;
      continue;
    }
    if (Points[i].PenUp || broken) {
      startPolyline(red, px.RedColumn, px.Row);
      startPolyline(cyan, px.CyanColumn, px.Row);
      broken = false;
    } else {
      red.LineTo(px.RedColumn, px.Row);
      cyan.LineTo(px.CyanColumn, px.Row);
    }
  }
}

} // namespace stelvane
