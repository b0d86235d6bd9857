#pragma once

#include <vector>

#include "formats/laz/ItemDecoder.h"

namespace stelvane {

// Extra bytes after the standard fields, item version 2: each byte as a difference to its last
// value, one model per byte.
class TByteDecoder : public TItemDecoder {
public:
  explicit TByteDecoder(unsigned Count);
  void Start(const std::uint8_t* Item) override;
  void Decode(TArithmeticDecoder& Decoder, std::uint8_t* Item) override;

private:
  std::vector<std::uint8_t> last;
  std::vector<TSymbolModel> models;
};

} // namespace stelvane
