#pragma once

#include <cstdint>

#include "formats/laz/ArithmeticDecoder.h"

namespace stelvane {

// The decoder of one item (a group of fields of a point record, such as the coordinates or the
// GPS time) in chunks where all items share one arithmetic stream. Each item writes its bytes
// of the record, laid out as in an uncompressed LAS file.
class TItemDecoder {
public:
  virtual ~TItemDecoder() = default;
  // Starts a chunk, whose first record holds this item's bytes uncompressed at Item.
  virtual void Start(const std::uint8_t* Item) = 0;
  // Decodes this item of the next record into Item.
  virtual void Decode(TArithmeticDecoder& Decoder, std::uint8_t* Item) = 0;
};

} // namespace stelvane
