#include "comm/qt/GuiMqttLink.h"

#include <QMetaObject>
#include <QtGlobal>

#include <utility>

namespace stelvane {

TGuiMqttLink::TGuiMqttLink(TCommInterface& Comm, TMqttSettings Settings) : link(Comm, std::move(Settings)) {
  link.SetWakeUp([this] {
    QMetaObject::invokeMethod(
        &context, [this] { deliver(); }, Qt::QueuedConnection);
  });
}

void TGuiMqttLink::deliver() {
  try {
    link.Deliver();
  } catch (const std::exception& Error) {
    if (OnHandlerError)
      OnHandlerError(Error);
    else
      qWarning("%s", Error.what());
  }
}

} // namespace stelvane
