#include "common/HugePages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace stelvane {

void AdviseHugePages(void* Data, std::size_t Bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;
  const auto first = (reinterpret_cast<std::uintptr_t>(Data) + hugePage - 1) & ~(hugePage - 1);
  const auto last = (reinterpret_cast<std::uintptr_t>(Data) + Bytes) & ~(hugePage - 1);
  if (last > first)
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE); // fails harmlessly without THP
#else
  (void)Data;
  (void)Bytes;
#endif
}

} // namespace stelvane
