#include "formats/laz/ArithmeticDecoder.h"

#include "formats/FormatError.h"

namespace stelvane {

void TArithmeticDecoder::Start(const std::uint8_t* Begin, const std::uint8_t* End) {
  next = Begin;
  end = End;
  overrun = 0;
  length = 0xFFFFFFFFu;
  value = 0;
  for (int i = 0; i < 4; ++i)
    value = (value << 8) | nextByte();
  // No encoder starts a stream so; the interval arithmetic relies on value < length.
  if (value == 0xFFFFFFFFu)
    throw EFormatError("the compressed data are damaged");
}

void TArithmeticDecoder::runsPast() {
  throw EFormatError("the compressed data run past the end of their chunk");
}

} // namespace stelvane
