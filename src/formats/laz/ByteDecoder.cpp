#include "formats/laz/ByteDecoder.h"

#include <algorithm>

namespace stelvane {

TByteDecoder::TByteDecoder(unsigned Count) : last(Count) {
  models.reserve(Count);
  for (unsigned i = 0; i < Count; ++i)
    models.emplace_back(256);
}

void TByteDecoder::Start(const std::uint8_t* Item) {
  std::copy_n(Item, last.size(), last.begin());
  for (TSymbolModel& model : models)
    model.Reset();
}

void TByteDecoder::Decode(TArithmeticDecoder& Decoder, std::uint8_t* Item) {
  for (std::size_t i = 0; i < last.size(); ++i)
    Item[i] = last[i] = static_cast<std::uint8_t>(last[i] + Decoder.DecodeSymbol(models[i]));
}

} // namespace stelvane
