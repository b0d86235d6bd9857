#pragma once

// Uncompressed LAS files for the open benchmarks.
#include <cstdint>
#include <cstring>
#include <string>

namespace stelvane::bench {

// The 227-byte header of a LAS 1.2 file of Count records of RecordLength bytes in point format
// Format, the records right after it.
inline std::string LasHeader(std::uint32_t Count, std::uint8_t Format, std::uint16_t RecordLength,
                             const double (&Scale)[3], const double (&Offset)[3]) {
  std::string las(227, '\0');
  std::memcpy(las.data(), "LASF", 4);
  las[24] = 1;
  las[25] = 2;
  const auto put = [&](std::size_t At, auto Value) { std::memcpy(las.data() + At, &Value, sizeof Value); };
  put(94, std::uint16_t(227));
  put(96, std::uint32_t(227));
  put(104, Format);
  put(105, RecordLength);
  put(107, Count);
  for (int axis = 0; axis < 3; ++axis) {
    put(131 + 8 * axis, Scale[axis]);
    put(155 + 8 * axis, Offset[axis]);
  }
  return las;
}

} // namespace stelvane::bench
