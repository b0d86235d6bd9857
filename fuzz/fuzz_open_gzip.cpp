// Arbitrary bytes after the gzip magic: the inflating source under each reader.
#include "OpenFuzzing.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  // The first byte picks the name the inner format falls back on; the rest follows the magic.
  const char* extensions[] = {".csv.gz", ".ply.gz", ".las.gz"};
  std::vector<std::uint8_t> bytes = {0x1f, 0x8b};
  bytes.insert(bytes.end(), data + 1, data + size);
  stelvane_fuzz::OpenBytes(bytes.data(), bytes.size(), extensions[data[0] % 3]);
  return 0;
}
