// The --output name pattern of stelvane-render: any text either is refused with a reason or names
// frames exactly as printf would, so checked patterns are the only ones printf ever sees here.
#include "FramePattern.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size == 0)
    return 0;
  const int frame = Data[0];
  const std::string text(reinterpret_cast<const char*>(Data + 1), Size - 1);
  if (text.find('\0') != std::string::npos)
    return 0;
  try {
    const stelvane::FramePattern pattern(text);
    const std::string name = pattern.Name(frame);
    std::string expected(text.size() + 64, '\0');
    // Without a number printf reads only "%%" and leaves the frame argument unused.
    const int length = std::snprintf(expected.data(), expected.size(), text.c_str(), frame);
    if (length < 0 || std::string(expected.data(), std::size_t(length)) != name)
      std::abort();
  } catch (const std::invalid_argument&) {
  }
  return 0;
}
