#pragma once

#include <QImage>
#include <QPalette>
#include <QPoint>
#include <QRgb>
#include <string>

namespace stelvane {

// Shown instead of a value that its display format cannot write (too large, not finite).
inline constexpr const char* UnwritableValueText = "#####";

// Draws the axis-parallel line from From to To as the platform's line drawing does: every pixel
// but the end point; pixels outside the canvas are skipped.
void DrawSegment(QImage& Canvas, QPoint From, QPoint To, QRgb Colour);

// The sunken two-pixel border of the value controls around the whole canvas, in the palette's
// shadow and light colours.
void DrawSunkenBorder(QImage& Canvas, const QPalette& Palette);

} // namespace stelvane
