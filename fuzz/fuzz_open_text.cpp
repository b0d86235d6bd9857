// Arbitrary bytes as a .txt file through the point-cloud open.
#include "OpenFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  stelvane_fuzz::OpenBytes(data, size, ".txt");
  return 0;
}
