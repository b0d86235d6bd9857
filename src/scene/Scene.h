#pragma once

#include "scene/ScenePoint.h"

namespace stelvane {

// The two point sets the viewer shows: the data set (files, random cube) and the sphere set.
struct Scene {
  PointSet DataPoints;
  PointSet SpherePoints;
};

} // namespace stelvane
