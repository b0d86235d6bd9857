#pragma once

#include "formats/laz/ItemDecoder.h"

namespace stelvane {

// The 6 bytes of red, green and blue (16 bits each), item version 2. Each byte of each colour
// is coded only when it changed; green and blue are predicted from red's change.
class TRgb12Decoder : public TItemDecoder {
public:
  static constexpr unsigned Size = 6;

  void Start(const std::uint8_t* Item) override;
  void Decode(TArithmeticDecoder& Decoder, std::uint8_t* Item) override;

private:
  std::uint16_t last[3] = {};
  TSymbolModel changedBytes{128};
  TSymbolModel byteDiff[6] = {TSymbolModel(256), TSymbolModel(256), TSymbolModel(256),
                              TSymbolModel(256), TSymbolModel(256), TSymbolModel(256)};
};

} // namespace stelvane
