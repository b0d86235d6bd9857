#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

namespace stelvane {

// Faults in the back half of a fresh memory range on a thread of its own, while its owner fills
// the range from the front: on virtual machines the system's first touch of a page (zeroing it)
// can cost more than what is written there. The range must stay allocated until the object is
// destroyed or Stop returns. A hint only: without the system's support it does nothing.
class BackHalfPrefault {
public:
  BackHalfPrefault(void* Data, std::size_t Bytes);
  BackHalfPrefault(const BackHalfPrefault&) = delete;
  BackHalfPrefault& operator=(const BackHalfPrefault&) = delete;
  ~BackHalfPrefault() { Stop(); }

  void Stop() noexcept;

private:
  std::atomic<bool> stop{false};
  std::thread worker;
};

} // namespace stelvane
