#pragma once

// A generated LAS tile for the benchmarks of large clouds: point format 0, a terrain scanned in
// lines at 1 cm, of STELVANE_BENCH_CLOUD_POINTS points (default 100 million, a 2 GB file written
// once into the system's temporary folder).
#include "LasFile.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace stelvane::bench {

inline std::uint64_t TilePoints() {
  const char* text = std::getenv("STELVANE_BENCH_CLOUD_POINTS");
  const std::uint64_t n = text ? std::strtoull(text, nullptr, 10) : 0;
  return n > 0 ? n : 100000000;
}

// The tile: rows of points along x, 1 cm apart, over gentle hills, as a scanner writes them.
inline std::string TileFile(std::uint64_t Points) {
  const auto path = std::filesystem::temp_directory_path() / ("stelvane-bench-tile-" + std::to_string(Points) + ".las");
  if (std::filesystem::exists(path) &&
      std::filesystem::file_size(path) == 227 + Points * 20)
    return path.string();
  const double scale[3] = {0.01, 0.01, 0.01}, offset[3] = {500000, 4000000, 0};
  std::ofstream out(path, std::ios::binary);
  out << LasHeader(std::uint32_t(Points), 0, 20, scale, offset);
  const auto side = std::uint64_t(std::sqrt(double(Points))) + 1;
  const double step = 200000.0 / double(side); // a 2 km tile
  std::string block;
  block.reserve(20 << 16);
  std::uint32_t noise = 12345;
  for (std::uint64_t i = 0; i < Points; ++i) {
    const std::uint64_t row = i / side, column = i % side;
    noise = noise * 1664525u + 1013904223u;
    const double x = double(row % 2 ? side - 1 - column : column) * step, y = double(row) * step;
    const double z = 3000 + 1500 * std::sin(x / 20000) * std::cos(y / 27000) + double(noise >> 28);
    char record[20] = {};
    const std::int32_t xyz[3] = {std::int32_t(x), std::int32_t(y), std::int32_t(z)};
    std::memcpy(record, xyz, sizeof xyz);
    const std::uint16_t intensity = std::uint16_t(noise >> 16);
    std::memcpy(record + 12, &intensity, 2);
    record[15] = char(2 + (noise >> 30)); // ground or vegetation
    block.append(record, sizeof record);
    if (block.size() >= (20u << 16)) {
      out << block;
      block.clear();
    }
  }
  out << block;
  return path.string();
}

// The memory of the process in physical pages now.
inline std::uint64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * std::uint64_t(sysconf(_SC_PAGESIZE));
}

} // namespace stelvane::bench
