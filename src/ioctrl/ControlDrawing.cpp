#include "ioctrl/ControlDrawing.h"

#include <algorithm>
#include <cstdlib>

namespace stelvane {

namespace {

void DrawTwoSegments(QImage& Canvas, QPoint From, QPoint Through, QPoint To, const QColor& Colour) {
  DrawSegment(Canvas, From, Through, Colour.rgb());
  DrawSegment(Canvas, Through, To, Colour.rgb());
}

} // namespace

void DrawSegment(QImage& Canvas, QPoint From, QPoint To, QRgb Colour) {
  const QPoint Delta = To - From;
  const int Length = std::max(std::abs(Delta.x()), std::abs(Delta.y()));
  const QPoint Step((Delta.x() > 0) - (Delta.x() < 0), (Delta.y() > 0) - (Delta.y() < 0));
  QPoint P = From;
  for (int i = 0; i < Length; ++i, P += Step)
    if (Canvas.rect().contains(P))
      Canvas.setPixel(P, Colour);
}

void DrawSunkenBorder(QImage& Canvas, const QPalette& Palette) {
  const int W = Canvas.width(), H = Canvas.height();
  DrawTwoSegments(Canvas, {0, H - 2}, {0, 0}, {W - 1, 0}, Palette.color(QPalette::Dark));
  DrawTwoSegments(Canvas, {0, H - 1}, {W - 1, H - 1}, {W - 1, -1}, Palette.color(QPalette::Light));
  DrawTwoSegments(Canvas, {1, H - 3}, {1, 1}, {W - 2, 1}, Palette.color(QPalette::Shadow));
  DrawTwoSegments(Canvas, {1, H - 2}, {W - 2, H - 2}, {W - 2, 0}, Palette.color(QPalette::Button));
}

} // namespace stelvane
