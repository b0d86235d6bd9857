#pragma once

#include "scene/Scene.h"

namespace stelvane {

// The sine and cosine of one animation step's turn, 5 degrees.
struct TurnAngle {
  double Sin;
  double Cos;
};
TurnAngle AnimationStepAngle() noexcept;

// One point turned about the vertical axis by the angle whose sine and cosine are given: the one
// rule every turn of stored points follows, fused into a draw or not.
inline void TurnPoint(ScenePoint& P, double Sin, double Cos) noexcept {
  const double x = P.X, y = P.Y;
  P.X = x * Cos + y * Sin;
  P.Y = -x * Sin + y * Cos;
}

// One animation step's turn: both sets, in place, 5 degrees about the vertical axis, so that a
// point in front of the centre moves to the right. Z and PenUp stay as they are.
void TurnScene(Scene& S) noexcept;

// Turns every point of Points in place by the angle whose sine and cosine are given.
void TurnPoints(PointSet& Points, double Sin, double Cos) noexcept;

} // namespace stelvane
