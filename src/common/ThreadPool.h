#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace stelvane {

// A fixed set of threads, created once, that run one job split into parts: the caller runs part 0
// and the workers the others. Running a job allocates nothing. A thread that waits (a worker for
// the next job, the caller for the workers) first spins for a short while, since a frame's jobs
// come in quick succession and waking a sleeping thread costs more than the spinning.
class ThreadPool {
public:
  // Threads in all, the caller included; fewer than 1 counts as 1 (no worker at all).
  explicit ThreadPool(int Threads);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  int Size() const noexcept { return int(workers.size()) + 1; }

  // Calls Job(Part) for Part = 0 .. Parts-1 (at most Size()), each on its own thread, and returns
  // when all have finished. Job must not throw.
  template <typename Fn> void Run(int Parts, Fn& Job) {
    run(
        Parts, [](void* Context, int Part) { (*static_cast<Fn*>(Context))(Part); }, &Job);
  }

private:
  using Trampoline = void (*)(void* Context, int Part);
  void run(int Parts, Trampoline Call, void* Context);
  void workerLoop(int Part);

  std::vector<std::thread> workers;
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable finished;
  std::atomic<std::uint64_t> generation = 0; // changes under the mutex, read without it while spinning
  std::atomic<int> pending = 0;              // parts still running on workers
  int parts = 0;
  Trampoline call = nullptr;
  void* context = nullptr;
  std::atomic<bool> stopping = false;
};

} // namespace stelvane
