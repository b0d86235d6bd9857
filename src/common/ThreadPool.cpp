#include "common/ThreadPool.h"

#include <algorithm>
#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace stelvane {

namespace {

// How long a waiting thread spins before it sleeps: longer than the gap between a frame's jobs,
// short against the time between frames.
constexpr std::chrono::microseconds SpinTime{50};

void relax() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

// Spins until Done() holds or SpinTime has passed; returns Done().
template <typename Fn> bool spinUntil(Fn Done) noexcept {
  const auto deadline = std::chrono::steady_clock::now() + SpinTime;
  for (int round = 1;; ++round) {
    if (Done())
      return true;
    relax();
    if (round % 64 == 0 && std::chrono::steady_clock::now() >= deadline)
      return Done();
  }
}

} // namespace

ThreadPool::ThreadPool(int Threads) {
  const int count = std::max(Threads, 1) - 1;
  workers.reserve(std::size_t(count));
  for (int i = 0; i < count; ++i)
    workers.emplace_back([this, i] { workerLoop(i + 1); });
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(mutex);
    stopping = true;
  }
  wake.notify_all();
  for (std::thread& t : workers)
    t.join();
}

void ThreadPool::run(int Parts, Trampoline Call, void* Context) {
  Parts = std::clamp(Parts, 0, Size());
  if (Parts == 0)
    return;
  if (Parts > 1) {
    {
      std::lock_guard lock(mutex);
      parts = Parts;
      pending.store(Parts - 1);
      call = Call;
      context = Context;
      generation.fetch_add(1);
    }
    wake.notify_all();
  }
  Call(Context, 0);
  if (Parts > 1 && !spinUntil([this] { return pending.load() == 0; })) {
    std::unique_lock lock(mutex);
    finished.wait(lock, [this] { return pending.load() == 0; });
  }
}

void ThreadPool::workerLoop(int Part) {
  std::uint64_t seen = 0;
  for (;;) {
    spinUntil([&] { return generation.load() != seen || stopping.load(); });
    Trampoline job;
    void* jobContext;
    {
      std::unique_lock lock(mutex);
      wake.wait(lock, [&] { return stopping || generation.load() != seen; });
      if (stopping)
        return;
      seen = generation.load();
      if (Part >= parts)
        continue;
      job = call;
      jobContext = context;
    }
    job(jobContext, Part);
    if (pending.fetch_sub(1) == 1) {
      std::lock_guard lock(mutex);
      finished.notify_one();
    }
  }
}

} // namespace stelvane
