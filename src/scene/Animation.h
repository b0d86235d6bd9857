#pragma once

#include "scene/Scene.h"

namespace stelvane {

// One animation step's turn: both sets, in place, 5 degrees about the vertical axis, so that a
// point in front of the centre moves to the right. Z and PenUp stay as they are.
void TurnScene(Scene& S) noexcept;

// Turns every point of Points in place by the angle whose sine and cosine are given.
void TurnPoints(PointSet& Points, double Sin, double Cos) noexcept;

} // namespace stelvane
