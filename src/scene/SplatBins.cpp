#include "scene/SplatBins.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace stelvane {

void SplatBins::Bin::Grow() {
  const std::size_t capacity = Capacity > 0 ? 2 * Capacity : 64;
  auto bigger = std::make_unique_for_overwrite<Line[]>(capacity);
  if (Lines > 0)
    std::memcpy(bigger.get(), Store.get(), Lines * sizeof(Line));
  Store = std::move(bigger);
  Capacity = capacity;
}

void SplatBins::Seal() noexcept {
  for (Bin& b : bands)
    if (b.Waiting > 0) {
      const unsigned waiting = b.Waiting;
      b.Flush();
      b.Splats -= Line::Count - waiting;
    }
#if defined(__SSE2__)
  _mm_sfence(); // streamed stores are ordered by nothing else
#endif
}

} // namespace stelvane
