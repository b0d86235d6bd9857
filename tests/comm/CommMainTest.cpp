#include "comm/CommMain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

namespace stelvane {
namespace {

// A socket layer that only records what is asked of it.
class RecordingLayer : public TSocketLayer {
public:
  void Startup() override { Calls.push_back("Startup"); }
  void CancelBlockingCall() override { Calls.push_back("CancelBlockingCall"); }
  void Cleanup() override { Calls.push_back("Cleanup"); }
  std::vector<std::string> Calls;
};

// A concrete connection that logs each operation with its name and arguments.
class LoggingConnection : public TConnection {
public:
  LoggingConnection(std::string Name, std::vector<std::string>& Log, bool UnlistOnClose = true)
      : name(std::move(Name)), log(Log), unlistOnClose(UnlistOnClose) {}
  ~LoggingConnection() override { log.push_back(name + " destroyed"); }

  std::int32_t DoTextA(std::string Text) override { return record("DoTextA " + Text, 1); }
  std::int32_t DoTextB(std::string Text) override { return record("DoTextB " + Text, 2); }
  std::int32_t DoClose() override {
    EventsSetAtClose = bool(OnEventA) || bool(OnEventB);
    if (unlistOnClose)
      std::erase(Connections(), this);
    return record("DoClose", 3);
  }
  std::int32_t DoPairA(std::int32_t A, std::int32_t B) override { return record(pair("DoPairA", A, B), 4); }
  std::int32_t DoPairB(std::int32_t A, std::int32_t B) override { return record(pair("DoPairB", A, B), 5); }

  bool EventsSetAtClose = false;

private:
  static std::string pair(const char* Op, std::int32_t A, std::int32_t B) {
    return std::string(Op) + " " + std::to_string(A) + "," + std::to_string(B);
  }
  std::int32_t record(const std::string& Entry, std::int32_t Result) {
    log.push_back(name + " " + Entry);
    return Result;
  }

  std::string name;
  std::vector<std::string>& log;
  bool unlistOnClose;
};

class CommMainTest : public ::testing::Test {
protected:
  void SetUp() override { previous = SetSocketLayer(&layer); }
  void TearDown() override {
    SetSocketLayer(previous);
    Connections().clear();
  }

  // Lists a connection whose two events count how often the application was called back.
  void listWithEvents(LoggingConnection& Connection) {
    Connection.OnEventA = [this](TConnBase&) { ++eventCalls; };
    Connection.OnEventB = [this](TConnBase&) { ++eventCalls; };
    Connections().push_back(&Connection);
  }

  RecordingLayer layer;
  TSocketLayer* previous = nullptr;
  std::vector<std::string> log;
  int eventCalls = 0;
};

TEST_F(CommMainTest, RunWithoutConnectionsStartsOnceAndCancelsAndCleansUpOnce) {
  CommStartup();
  EXPECT_EQ(layer.Calls, (std::vector<std::string>{"Startup"}));
  CommShutdown();
  EXPECT_EQ(layer.Calls, (std::vector<std::string>{"Startup", "CancelBlockingCall", "Cleanup"}));
  EXPECT_TRUE(log.empty());
}

TEST_F(CommMainTest, CounterGuardActsOnlyOnOutermostPair) {
  CommStartup();
  CommStartup();
  CommShutdown();
  EXPECT_EQ(layer.Calls, (std::vector<std::string>{"Startup"}));
  CommShutdown();
  EXPECT_EQ(layer.Calls.size(), 3u);
  // An unbalanced shutdown is ignored rather than driving the counter negative.
  CommShutdown();
  CommStartup();
  EXPECT_EQ(layer.Calls.back(), "Startup");
  EXPECT_EQ(layer.Calls.size(), 4u);
  CommShutdown();
}

TEST_F(CommMainTest, StartupEmptiesTheList) {
  LoggingConnection stale("stale", log);
  Connections().push_back(&stale);
  CommStartup();
  EXPECT_TRUE(Connections().empty());
  CommShutdown();
  EXPECT_TRUE(log.empty());
}

TEST_F(CommMainTest, ShutdownClosesEachListedConnectionWithItsEventsCleared) {
  CommStartup();
  LoggingConnection first("first", log), second("second", log);
  listWithEvents(first);
  listWithEvents(second);
  CommShutdown();

  EXPECT_EQ(log, (std::vector<std::string>{"first DoClose", "second DoClose"}));
  for (auto* Connection : {&first, &second}) {
    EXPECT_FALSE(Connection->EventsSetAtClose);
    EXPECT_FALSE(Connection->OnEventA);
    EXPECT_FALSE(Connection->OnEventB);
  }
  EXPECT_EQ(eventCalls, 0);
  EXPECT_TRUE(Connections().empty());
  EXPECT_EQ(layer.Calls, (std::vector<std::string>{"Startup", "CancelBlockingCall", "Cleanup"}));
}

TEST_F(CommMainTest, ShutdownTakesOutConnectionThatCloseLeavesListed) {
  CommStartup();
  LoggingConnection stubborn("stubborn", log, /*UnlistOnClose=*/false), polite("polite", log);
  listWithEvents(stubborn);
  listWithEvents(polite);
  CommShutdown();
  EXPECT_EQ(log, (std::vector<std::string>{"stubborn DoClose", "polite DoClose"}));
  EXPECT_TRUE(Connections().empty());
}

TEST_F(CommMainTest, ShutdownCloseReachesAttachedObjectOnly) {
  CommStartup();
  LoggingConnection connection("conn", log);
  connection.FAttached = std::make_unique<LoggingConnection>("attached", log, false);
  listWithEvents(connection);
  CommShutdown();
  EXPECT_EQ(log, (std::vector<std::string>{"attached DoClose"}));
  EXPECT_TRUE(Connections().empty());
}

// Each forwarder with the log entry it must produce on the target named.
struct ForwardCase {
  const char* Entry;
  std::int32_t Result;
  std::int32_t (*Call)(TConnection&);
};

const ForwardCase ForwardCases[] = {
    {"DoTextA hello", 1, [](TConnection& C) { return C.TextA("hello"); }},
    {"DoTextB world", 2, [](TConnection& C) { return C.TextB("world"); }},
    {"DoClose", 3, [](TConnection& C) { return C.Close(); }},
    {"DoPairA -7,2147483647", 4, [](TConnection& C) { return C.PairA(-7, 2147483647); }},
    {"DoPairB 0,-2147483648", 5, [](TConnection& C) { return C.PairB(0, INT32_MIN); }},
};

TEST(ConnectionTest, WithoutAttachmentCallsOwnOperations) {
  std::vector<std::string> log;
  for (const auto& Case : ForwardCases) {
    LoggingConnection connection("self", log, false);
    log.clear();
    EXPECT_EQ(Case.Call(connection), Case.Result);
    EXPECT_EQ(log, (std::vector<std::string>{std::string("self ") + Case.Entry}));
  }
}

TEST(ConnectionTest, ForwardsOneLevelToAttachedObject) {
  std::vector<std::string> log;
  for (const auto& Case : ForwardCases) {
    {
      LoggingConnection connection("self", log, false);
      connection.FAttached = std::make_unique<LoggingConnection>("attached", log, false);
      // The attached object's own attachment is never consulted.
      connection.FAttached->FAttached = std::make_unique<LoggingConnection>("deeper", log, false);
      log.clear();
      EXPECT_EQ(Case.Call(connection), Case.Result);
      EXPECT_EQ(log, (std::vector<std::string>{std::string("attached ") + Case.Entry}));
    }
  }
}

// An attached object whose destruction leaves Successor in its connection's FAttached.
class HandingOver : public LoggingConnection {
public:
  HandingOver(std::string Name, std::vector<std::string>& Log, TConnBase& Owner,
              std::unique_ptr<TConnBase> Successor)
      : LoggingConnection(std::move(Name), Log), owner(Owner), successor(std::move(Successor)) {}
  ~HandingOver() override {
    // The well-behaved rule: take itself out, leaving the successor in its place.
    if (owner.FAttached.get() == this)
      owner.FAttached.release();
    owner.FAttached = std::move(successor);
  }

private:
  TConnBase& owner;
  std::unique_ptr<TConnBase> successor;
};

TEST(ConnectionTest, DestructorDestroysAttachedChainOnceEach) {
  std::vector<std::string> log;
  {
    LoggingConnection connection("conn", log);
    auto last = std::make_unique<LoggingConnection>("last", log);
    connection.FAttached = std::make_unique<HandingOver>("first", log, connection, std::move(last));
  }
  // The derived body logs first; TConnection's own destructor then works through the chain.
  EXPECT_EQ(log, (std::vector<std::string>{"conn destroyed", "first destroyed", "last destroyed"}));
}

TEST(ConnectionTest, DestructorDestroysAttachedObjectThatNeverTakesItselfOut) {
  std::vector<std::string> log;
  {
    LoggingConnection connection("conn", log);
    connection.FAttached = std::make_unique<LoggingConnection>("attached", log);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"conn destroyed", "attached destroyed"}));
}

void countSigpipe(int) {}

TEST(PosixSocketLayerTest, IgnoresSigpipeUntilCleanupRestoresPreviousHandler) {
  struct sigaction custom {
  }, original{}, seen{};
  custom.sa_handler = countSigpipe;
  sigemptyset(&custom.sa_mask);
  ASSERT_EQ(sigaction(SIGPIPE, &custom, &original), 0);

  TPosixSocketLayer layer;
  layer.Startup();
  sigaction(SIGPIPE, nullptr, &seen);
  EXPECT_EQ(seen.sa_handler, SIG_IGN);
  EXPECT_EQ(std::raise(SIGPIPE), 0); // ignored: the process lives on
  layer.CancelBlockingCall();
  layer.Cleanup();
  sigaction(SIGPIPE, nullptr, &seen);
  EXPECT_EQ(seen.sa_handler, countSigpipe);

  // A clean-up without start-up leaves the disposition alone.
  layer.Cleanup();
  sigaction(SIGPIPE, nullptr, &seen);
  EXPECT_EQ(seen.sa_handler, countSigpipe);
  sigaction(SIGPIPE, &original, nullptr);
}

TEST(PosixSocketLayerTest, IsTheDefaultLayerOfStartupAndShutdown) {
  struct sigaction original {
  }, seen{};
  sigaction(SIGPIPE, nullptr, &original);
  CommStartup();
  sigaction(SIGPIPE, nullptr, &seen);
  EXPECT_EQ(seen.sa_handler, SIG_IGN);
  CommShutdown();
  sigaction(SIGPIPE, nullptr, &seen);
  EXPECT_EQ(seen.sa_handler, original.sa_handler);
}

} // namespace
} // namespace stelvane
