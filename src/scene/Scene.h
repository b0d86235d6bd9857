#pragma once

#include "scene/CloudPoints.h"
#include "scene/ScenePoint.h"

#include <memory>

namespace stelvane {

// The two point sets the viewer shows: the data set (files, random cube) and the sphere set.
// A cloud that came in through Open is the data set in place of DataPoints: it is never
// changed, and turning the scene turns its view, ViewAngle degrees (0 up to 360) about the
// vertical axis, applied as each point is drawn.
struct Scene {
  PointSet DataPoints;
  PointSet SpherePoints;
  std::shared_ptr<const CloudPoints> Cloud;
  double ViewAngle = 0;

  // The data set becomes Points, turned in place from now on.
  void SetData(PointSet Points) {
    DataPoints = std::move(Points);
    Cloud.reset();
    ViewAngle = 0;
  }
  // The data set is DataPoints again, if an opened cloud took its place.
  void DropCloud() noexcept {
    Cloud.reset();
    ViewAngle = 0;
  }
  // The data set's points as stored, an opened cloud's decoded (before its view's turn).
  PointSet DataSetPoints() const { return Cloud ? Cloud->Decoded() : DataPoints; }
  // The data set becomes an opened cloud, seen from the start.
  void SetCloud(std::shared_ptr<const CloudPoints> Points) {
    DataPoints.clear();
    DataPoints.shrink_to_fit();
    Cloud = std::move(Points);
    ViewAngle = 0;
  }
};

} // namespace stelvane
