#include "designer/StelvaneDesignerPlugin.h"

#include "designer/ControlPlugin.h"
#include "ioctrl/IODisplay.h"
#include "ioctrl/IOEdit.h"
#include "ioctrl/IOSlider.h"

namespace stelvane {

StelvaneDesignerPlugin::StelvaneDesignerPlugin(QObject* Parent) : QObject(Parent) {
  const TControlDescription Controls[] = {
      {"stelvane::TIOEdit", "ioctrl/IOEdit.h", "IOEdit",
       "Numeric edit control: one value in a display format",
       [](QWidget* P) -> QWidget* { return new TIOEdit(P); }},
      {"stelvane::TIODisplay", "ioctrl/IODisplay.h", "IODisplay",
       "Value display: one value in a display format with a unit text",
       [](QWidget* P) -> QWidget* { return new TIODisplay(P); }},
      {"stelvane::TIOSlider", "ioctrl/IOSlider.h", "IOSlider",
       "Slider: one value between a minimum and a maximum",
       [](QWidget* P) -> QWidget* { return new TIOSlider(P); }},
  };
  for (const TControlDescription& Control : Controls)
    widgets.append(new ControlPlugin(Control, this)); // owned by this collection
}

} // namespace stelvane
