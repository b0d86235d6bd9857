#pragma once

#include "scene/PointPicker.h"
#include "scene/RenderSettings.h"
#include "scene/Scene.h"

#include <optional>

namespace stelvane {

class ThreadPool;

// Picks points of a scene's opened cloud as a renderer of its size draws them, searching the
// cloud's runs.
class ScenePicker {
public:
  // The point a click at (Column, Row) of the picture picks, the picture being drawn from S with
  // Settings by a renderer Width x Height; none without an opened cloud.
  std::optional<PickedPoint> Pick(const Scene& S, const RenderSettings& Settings, int Width, int Height,
                                  double Column, double Row, ThreadPool* Threads = nullptr);
};

} // namespace stelvane
