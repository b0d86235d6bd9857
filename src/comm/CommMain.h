#pragma once

#include <signal.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace stelvane {

class TConnBase;
class TConnection;

// A connection event: a callback that receives the connection that fires it.
using TConnEvent = std::function<void(TConnBase& Sender)>;

// The abstract set of operations that a concrete connection class implements.
class TConnBase {
public:
  TConnBase() = default;
  TConnBase(const TConnBase&) = delete;
  TConnBase& operator=(const TConnBase&) = delete;
  virtual ~TConnBase() = default;

  // Each returns a status of the concrete connection's own choosing.
  virtual std::int32_t DoTextA(std::string Text) = 0;
  virtual std::int32_t DoTextB(std::string Text) = 0;
  virtual std::int32_t DoClose() = 0;
  virtual std::int32_t DoPairA(std::int32_t A, std::int32_t B) = 0;
  virtual std::int32_t DoPairB(std::int32_t A, std::int32_t B) = 0;

  // The attached object a TConnection passes its operations to; owned. An attached object that
  // is destroyed while still attached may leave a further object of its own here in its place.
  std::unique_ptr<TConnBase> FAttached;
  TConnEvent OnEventA;
  TConnEvent OnEventB;
};

// A connection that passes each operation one level on to its attached object, or to its own
// Do... operation when nothing is attached. Still abstract: a concrete class implements Do....
class TConnection : public TConnBase {
public:
  // Destroys the attached object, and any object that its destruction leaves in its place.
  ~TConnection() override;

  // A well-behaved Close takes the connection out of Connections().
  virtual std::int32_t TextA(std::string Text);
  virtual std::int32_t TextB(std::string Text);
  virtual std::int32_t Close();
  virtual std::int32_t PairA(std::int32_t A, std::int32_t B);
  virtual std::int32_t PairB(std::int32_t A, std::int32_t B);

private:
  TConnBase& target() noexcept { return FAttached ? *FAttached : *this; }
};

// The process-wide list of open connections; it does not own them.
std::vector<TConnection*>& Connections();

// Starts the socket layer and empties Connections(); only the first of nested calls acts.
void CommStartup();
// Closes every connection still listed (with its events cleared first), then shuts the socket
// layer down; only the call that balances the first CommStartup acts.
void CommShutdown();

// The process-wide socket facility that CommStartup and CommShutdown drive.
class TSocketLayer {
public:
  virtual ~TSocketLayer() = default;
  virtual void Startup() = 0;
  virtual void CancelBlockingCall() = 0;
  virtual void Cleanup() = 0;
};

// The POSIX layer: a peer that closes its end must not kill the process with SIGPIPE, so start-up
// ignores that signal and clean-up restores whatever disposition was there before.
class TPosixSocketLayer : public TSocketLayer {
public:
  void Startup() override;
  // Nothing blocks inside this layer, so there is nothing to cancel.
  void CancelBlockingCall() override {}
  void Cleanup() override;

private:
  struct sigaction previous {};
  bool started = false;
};

// Replaces the layer that CommStartup/CommShutdown use (not owned; nullptr restores the POSIX
// layer) and returns the previous one.
TSocketLayer* SetSocketLayer(TSocketLayer* Layer);

} // namespace stelvane
