#pragma once

// The scenes the renderer benchmarks draw.
#include "scene/Generators.h"
#include "scene/Scene.h"
#include "scene/StereoRenderer.h"

#include <cstddef>

namespace stelvane::bench {

// What the viewer shows at start: the sphere of the default picture and the random data set.
inline Scene StartScene() {
  RandomSource random;
  Scene s;
  CreateUnitSphere(s.SpherePoints, StereoRenderer::DefaultHeight);
  AddRandomData(s.DataPoints, random);
  return s;
}

// Count random points in the data set, in a cube reaching HalfRange pixels from the centre.
inline Scene RandomCube(std::size_t Count, int HalfRange) {
  RandomSource random;
  Scene s;
  s.DataPoints.resize(Count);
  auto coordinate = [&] { return double(random.Random(2 * HalfRange + 1) - HalfRange); };
  for (ScenePoint& p : s.DataPoints) {
    // Three separate statements keep the order in which the coordinates are drawn.
    p.X = coordinate();
    p.Y = coordinate();
    p.Z = coordinate();
  }
  return s;
}

} // namespace stelvane::bench
