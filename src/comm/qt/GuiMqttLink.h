#pragma once

#include "comm/MqttLink.h"

#include <QObject>

#include <exception>
#include <functional>

namespace stelvane {

// A TMqttLink whose events fire on the thread that created it, the GUI thread for a window:
// whenever something arrives, the link's thread posts one queued Deliver to that thread.
class TGuiMqttLink {
public:
  // As TMqttLink; create it on the thread that is to see the events.
  TGuiMqttLink(TCommInterface& Comm, TMqttSettings Settings);

  TMqttLink& Link() { return link; }

  // Gets an error that an event handler raised (Qt's event loop cannot carry exceptions);
  // unassigned, the message goes to qWarning. The events after it still follow.
  std::function<void(const std::exception& Error)> OnHandlerError;

private:
  void deliver();

  // Declared before the link so that it outlives it: queued calls still on their way are
  // dropped with it, after the link's thread has ended.
  QObject context;
  TMqttLink link;
};

} // namespace stelvane
