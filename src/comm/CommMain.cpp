#include "comm/CommMain.h"

#include <algorithm>
#include <utility>

namespace stelvane {

TConnection::~TConnection() {
  // Detach before destroying: an attached object that fails to take itself out can then never
  // be destroyed twice, and one that leaves a further object behind gets that destroyed too.
  while (FAttached) {
    std::unique_ptr<TConnBase> Doomed = std::move(FAttached);
    Doomed.reset();
  }
}

std::int32_t TConnection::TextA(std::string Text) {
  return target().DoTextA(std::move(Text));
}
std::int32_t TConnection::TextB(std::string Text) {
  return target().DoTextB(std::move(Text));
}
std::int32_t TConnection::Close() {
  return target().DoClose();
}
std::int32_t TConnection::PairA(std::int32_t A, std::int32_t B) {
  return target().DoPairA(A, B);
}
std::int32_t TConnection::PairB(std::int32_t A, std::int32_t B) {
  return target().DoPairB(A, B);
}

std::vector<TConnection*>& Connections() {
  static std::vector<TConnection*> List;
  return List;
}

void TPosixSocketLayer::Startup() {
  if (started)
    return;
  struct sigaction Ignore {};
  Ignore.sa_handler = SIG_IGN;
  sigemptyset(&Ignore.sa_mask);
  started = sigaction(SIGPIPE, &Ignore, &previous) == 0;
}

void TPosixSocketLayer::Cleanup() {
  if (!started)
    return;
  sigaction(SIGPIPE, &previous, nullptr);
  started = false;
}

namespace {

TPosixSocketLayer PosixLayer;
TSocketLayer* ActiveLayer = &PosixLayer;
int StartupCount = 0;

void closeRemainingConnections() {
  auto& List = Connections();
  while (!List.empty()) {
    TConnection* Connection = List.front();
    // Closing must call nothing back in the application.
    Connection->OnEventA = nullptr;
    Connection->OnEventB = nullptr;
    Connection->Close();
    // A Close that forgot to unlist its connection would otherwise make this loop endless.
    std::erase(List, Connection);
  }
}

} // namespace

TSocketLayer* SetSocketLayer(TSocketLayer* Layer) {
  return std::exchange(ActiveLayer, Layer ? Layer : &PosixLayer);
}

void CommStartup() {
  if (StartupCount++ > 0)
    return;
  ActiveLayer->Startup();
  Connections().clear();
}

void CommShutdown() {
  if (StartupCount == 0 || --StartupCount > 0)
    return;
  closeRemainingConnections();
  std::vector<TConnection*>().swap(Connections());
  ActiveLayer->CancelBlockingCall();
  ActiveLayer->Cleanup();
}

} // namespace stelvane
