#include "common/Prefault.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
#endif

namespace stelvane {

void PrefaultForWriting(void* Data, std::size_t Bytes) noexcept {
#if defined(__linux__)
  static const std::uintptr_t pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  // Only whole pages inside the range: the partial pages at either end may hold other data.
  const auto first = (reinterpret_cast<std::uintptr_t>(Data) + pageSize - 1) & ~(pageSize - 1);
  const auto last = (reinterpret_cast<std::uintptr_t>(Data) + Bytes) & ~(pageSize - 1);
  if (std::getenv("NOPF") == nullptr && last > first)
    madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE); // older kernels: EINVAL
#else
  (void)Data;
  (void)Bytes;
#endif
}

} // namespace stelvane
