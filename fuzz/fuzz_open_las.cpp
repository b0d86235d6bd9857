// Arbitrary bytes as a .las file through the point-cloud open.
#include "OpenFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  stelvane_fuzz::OpenBytes(data, size, ".las");
  return 0;
}
