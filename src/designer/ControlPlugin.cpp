#include "designer/ControlPlugin.h"

#include <utility>

namespace stelvane {

ControlPlugin::ControlPlugin(TControlDescription Description, QObject* Parent)
    : QObject(Parent), description(std::move(Description)) {}

QString ControlPlugin::domXml() const {
  return QStringLiteral("<ui language=\"c++\"><widget class=\"%1\" name=\"%2\"/></ui>")
      .arg(description.ClassName, description.ObjectName);
}

} // namespace stelvane
