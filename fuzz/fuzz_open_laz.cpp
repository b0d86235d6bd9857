// Arbitrary bytes as a .laz file through the point-cloud open: the LASzip record, the chunk
// table and the arithmetic-coded chunks all come from the input.
#include "OpenFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  stelvane_fuzz::OpenBytes(data, size, ".laz");
  return 0;
}
