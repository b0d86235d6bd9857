#include "scene/ScenePicker.h"

#include "scene/DrawnPickView.h"

namespace stelvane {

std::optional<PickedPoint> ScenePicker::Pick(const Scene& S, const RenderSettings& Settings, int Width,
                                             int Height, double Column, double Row, ThreadPool* Threads) {
  if (!S.Cloud)
    return std::nullopt;
  CursorInEyes(Settings.Stereo, Width, Height, Column, Row);
  const CloudFilter filter =
      Settings.Filter.Active() ? CloudFilter(*S.Cloud, Settings.Filter) : CloudFilter();
  return PickPoint(*S.Cloud, S.Cloud->Runs(), filter, DrawnPickView(S.Camera, Settings, Width, Height),
                   Column, Row, PickRadius, Threads);
}

} // namespace stelvane
