#include "common/ThreadPool.h"

#include <algorithm>

namespace stelvane {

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
      pending = Parts - 1;
      call = Call;
      context = Context;
      ++generation;
    }
    wake.notify_all();
  }
  Call(Context, 0);
  if (Parts > 1) {
    std::unique_lock lock(mutex);
    finished.wait(lock, [this] { return pending == 0; });
  }
}

void ThreadPool::workerLoop(int Part) {
  std::uint64_t seen = 0;
  for (;;) {
    Trampoline job;
    void* jobContext;
    {
      std::unique_lock lock(mutex);
      wake.wait(lock, [&] { return stopping || generation != seen; });
      if (stopping)
        return;
      seen = generation;
      if (Part >= parts)
        continue;
      job = call;
      jobContext = context;
    }
    job(jobContext, Part);
    std::lock_guard lock(mutex);
    if (--pending == 0)
      finished.notify_one();
  }
}

} // namespace stelvane
