#include "common/Prefault.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace stelvane {

BackHalfPrefault::BackHalfPrefault(void* Data, std::size_t Bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  constexpr std::uintptr_t chunk = std::uintptr_t(32) << 20; // whole huge pages
  const auto begin = reinterpret_cast<std::uintptr_t>(Data);
  const auto middle = (begin + Bytes / 2 + chunk - 1) & ~(chunk - 1);
  const auto end = (begin + Bytes) & ~(chunk - 1);
  if (end <= middle)
    return;
  // From the end backwards, to meet the owner's writes as late as possible.
  worker = std::thread([this, middle, end] {
    for (std::uintptr_t at = end; at > middle && !stop.load(std::memory_order_relaxed); at -= chunk)
      if (madvise(reinterpret_cast<void*>(at - chunk), chunk, MADV_POPULATE_WRITE) != 0)
        break;
  });
#else
  (void)Data;
  (void)Bytes;
#endif
}

void BackHalfPrefault::Stop() noexcept {
  stop = true;
  if (worker.joinable())
    worker.join();
}

} // namespace stelvane
