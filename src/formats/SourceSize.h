#pragma once

#include <cstdint>
#include <limits>

namespace stelvane {

// What a reader knows of the size of its stream before reading it.
struct TSourceSize {
  std::uint64_t Expected = 0;                                   // about how many bytes; 0: not known
  std::uint64_t Most = std::numeric_limits<std::uint64_t>::max(); // bytes the stream can hold at most
};

} // namespace stelvane
