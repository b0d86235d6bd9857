#pragma once

#include "formats/laz/IntegerDecoder.h"
#include "formats/laz/ItemDecoder.h"

namespace stelvane {

// The 29 bytes of a waveform packet (descriptor index, data offset, size, return point and the
// x, y, z of its direction) of point formats 4 and 5, item version 1.
class TWavepacket13Decoder : public TItemDecoder {
public:
  static constexpr unsigned Size = 29;

  void Start(const std::uint8_t* Item) override;
  void Decode(TArithmeticDecoder& Decoder, std::uint8_t* Item) override;

private:
  std::uint8_t last[Size] = {};
  std::int32_t lastOffsetDiff = 0;
  std::uint32_t lastOffsetKind = 0;
  TSymbolModel packetIndex{256};
  TSymbolModel offsetKind[4] = {TSymbolModel(4), TSymbolModel(4), TSymbolModel(4), TSymbolModel(4)};
  TIntegerDecoder offsetDiff{32};
  TIntegerDecoder packetSize{32};
  TIntegerDecoder returnPoint{32};
  TIntegerDecoder direction{32, 3};
};

} // namespace stelvane
