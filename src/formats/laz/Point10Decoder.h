#pragma once

#include <array>
#include <memory>

#include "formats/laz/IntegerDecoder.h"
#include "formats/laz/ItemDecoder.h"
#include "formats/laz/StreamingMedian.h"

namespace stelvane {

// The 20 bytes of point formats 0 to 5 (coordinates, intensity, return flags, class, scan
// angle, user data, point source), item version 2. Coordinates are predicted from the median
// of recent differences, per kind of return.
class TPoint10Decoder : public TItemDecoder {
public:
  static constexpr unsigned Size = 20;

  TPoint10Decoder();
  void Start(const std::uint8_t* Item) override;
  void Decode(TArithmeticDecoder& Decoder, std::uint8_t* Item) override;

private:
  using TModels = std::array<std::unique_ptr<TSymbolModel>, 256>;
  std::uint8_t last[Size] = {};
  std::uint16_t lastIntensity[16] = {};
  TStreamingMedian5 lastXDiff[16];
  TStreamingMedian5 lastYDiff[16];
  std::int32_t lastHeight[8] = {};

  TSymbolModel changedValues{64};
  TIntegerDecoder intensity{16, 4};
  TSymbolModel scanAngleRank[2] = {TSymbolModel(256), TSymbolModel(256)};
  TIntegerDecoder pointSource{16};
  TModels bitByte;        // per last value, made when first needed
  TModels classification; // as bitByte
  TModels userData;       // as bitByte
  TIntegerDecoder dx{32, 2};
  TIntegerDecoder dy{32, 22};
  TIntegerDecoder z{32, 20};
};

} // namespace stelvane
