#include "app/CloudOpener.h"

#include "formats/CopcStream.h"

#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace stelvane {

namespace {

// How long closing the window waits for cancelled readers before leaving them to end alone.
constexpr std::chrono::seconds StopWait{2};

} // namespace

// What one read shares between its worker thread and the GUI thread.
struct CloudOpener::Job {
  std::atomic<bool> Cancelled{false};
  std::atomic<std::uint64_t> Done{0};
  std::atomic<std::uint64_t> Total{0};

  std::mutex Lock;
  std::condition_variable EndedSignal;
  bool Ended = false;                // guarded by Lock
  CloudOpener* Receiver = nullptr;   // guarded by Lock; null once the opener is going away
  OpenOutcome Outcome;               // written before Ended is set
};

CloudOpener::CloudOpener(QObject* Parent) : QObject(Parent) {
  SetReader({});
}

CloudOpener::~CloudOpener() {
  for (Worker& w : workers) {
    const std::lock_guard lock(w.Shared->Lock);
    w.Shared->Receiver = nullptr;
    w.Shared->Cancelled = true;
  }
  const auto deadline = std::chrono::steady_clock::now() + StopWait;
  for (Worker& w : workers) {
    std::unique_lock lock(w.Shared->Lock);
    const bool ended = w.Shared->EndedSignal.wait_until(lock, deadline, [&] { return w.Shared->Ended; });
    lock.unlock();
    if (ended)
      w.Thread.join();
    else
      w.Thread.detach(); // holds its own share of the job, so nothing it touches goes away
  }
}

void CloudOpener::SetReader(Reader NewReader) {
  reader = NewReader ? std::move(NewReader)
                     : Reader([](const std::string& FileName, int BitmapHeight, const OpenLimits& Limits,
                                 CloudCount& Count, const OpenProgress& Progress,
                                 std::shared_ptr<TCopcStream>& Stream) {
                         if ((Stream = TCopcStream::Open(FileName, Limits.CacheBytes)))
                           return RootCloud(*Stream, BitmapHeight, Count);
                         return OpenCloud(FileName, BitmapHeight, Limits, Count, Progress);
                       });
}

void CloudOpener::Start(const std::string& FileName, int BitmapHeight, const OpenLimits& Limits) {
  Cancel();
  auto shared = std::make_shared<Job>();
  shared->Receiver = this;
  workers.push_back({shared, std::thread(read, shared, reader, FileName, BitmapHeight, Limits)});
  current = std::move(shared);
}

void CloudOpener::Cancel() {
  if (current)
    current->Cancelled = true;
  current.reset();
}

CloudOpener::Progress CloudOpener::CurrentProgress() const {
  if (!current)
    return {};
  return {current->Done.load(std::memory_order_relaxed), current->Total.load(std::memory_order_relaxed)};
}

// On the worker thread: runs the reader, then queues the outcome to the GUI thread.
void CloudOpener::read(const std::shared_ptr<Job>& Shared, const Reader& Read, const std::string& FileName,
                       int BitmapHeight, OpenLimits Limits) {
  OpenOutcome outcome;
  try {
    outcome.Cloud = Read(FileName, BitmapHeight, Limits, outcome.Count,
                          [&Shared](std::uint64_t Done, std::uint64_t Total) {
                            Shared->Done.store(Done, std::memory_order_relaxed);
                            Shared->Total.store(Total, std::memory_order_relaxed);
                            return !Shared->Cancelled.load(std::memory_order_relaxed);
                          },
                          outcome.Stream);
  } catch (...) {
    outcome.Error = std::current_exception();
  }
  const std::lock_guard lock(Shared->Lock);
  Shared->Outcome = std::move(outcome);
  Shared->Ended = true;
  Shared->EndedSignal.notify_all();
  // Posted under the lock, so the opener cannot be destroyed in between; a posted call still
  // pending when it is destroyed is dropped with it.
  if (CloudOpener* receiver = Shared->Receiver)
    QMetaObject::invokeMethod(receiver, [receiver, Shared] { receiver->finish(Shared); }, Qt::QueuedConnection);
}

void CloudOpener::finish(const std::shared_ptr<Job>& Shared) {
  const auto done = std::find_if(workers.begin(), workers.end(), [&](const Worker& w) { return w.Shared == Shared; });
  if (done != workers.end()) {
    done->Thread.join(); // it has ended; this only waits for the thread to return
    workers.erase(done);
  }
  if (Shared != current)
    return; // cancelled or replaced: the outcome goes nowhere
  current.reset();
  if (OnFinished)
    OnFinished(std::move(Shared->Outcome));
}

} // namespace stelvane
