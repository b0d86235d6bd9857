#include "scene/Animation.h"

#include <cmath>
#include <numbers>

namespace stelvane {

void TurnPoints(PointSet& Points, double Sin, double Cos) noexcept {
  for (ScenePoint& p : Points) {
    const double x = p.X, y = p.Y;
    p.X = x * Cos + y * Sin;
    p.Y = -x * Sin + y * Cos;
  }
}

void TurnScene(Scene& S) noexcept {
  const double angle = std::numbers::pi / 36;
  const double s = std::sin(angle), c = std::cos(angle);
  TurnPoints(S.DataPoints, s, c);
  TurnPoints(S.SpherePoints, s, c);
}

} // namespace stelvane
