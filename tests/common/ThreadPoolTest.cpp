// The pool runs each part of a job exactly once and returns only when all of them are done, job
// after job in quick succession (where its threads spin) and after pauses (where they sleep).
#include "common/ThreadPool.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

namespace stelvane {
namespace {

TEST(ThreadPoolTest, EveryPartRunsOnceAndIsDoneWhenRunReturns) {
  ThreadPool pool(4);
  ASSERT_EQ(pool.Size(), 4);
  std::array<int, 4> runs{};
  std::array<std::atomic<int>, 4> calls{};
  for (int job = 0; job < 3000; ++job) {
    const int parts = job % 5; // 0 to 4 parts, so some workers sit jobs out
    auto part = [&](int Part) {
      if (job % 1000 == 999)
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // the others give up spinning
      ++runs[std::size_t(Part)];
      ++calls[std::size_t(Part)];
    };
    pool.Run(parts, part);
    for (int p = 0; p < 4; ++p)
      ASSERT_EQ(runs[std::size_t(p)], calls[std::size_t(p)].load()) << "job " << job;
    if (job % 1000 == 500)
      std::this_thread::sleep_for(std::chrono::milliseconds(2)); // the workers fall asleep
  }
  // Part p runs in every job with more than p parts: 600 jobs for each of 0..4 parts.
  EXPECT_EQ(runs[0], 2400);
  EXPECT_EQ(runs[1], 1800);
  EXPECT_EQ(runs[2], 1200);
  EXPECT_EQ(runs[3], 600);
}

TEST(ThreadPoolTest, OneThreadRunsOnTheCaller) {
  ThreadPool pool(0);
  EXPECT_EQ(pool.Size(), 1);
  const std::thread::id caller = std::this_thread::get_id();
  std::thread::id ran;
  auto part = [&](int) { ran = std::this_thread::get_id(); };
  pool.Run(3, part);
  EXPECT_EQ(ran, caller);
}

} // namespace
} // namespace stelvane
