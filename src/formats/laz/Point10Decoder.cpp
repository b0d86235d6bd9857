#include "formats/laz/Point10Decoder.h"

#include <cstring>

#include "formats/BinaryLoad.h"
#include "formats/laz/ReturnContexts.h"

namespace stelvane {

namespace {

// Byte places in the record.
constexpr unsigned atX = 0, atY = 4, atZ = 8, atIntensity = 12, atReturns = 14, atClass = 15,
                   atScanAngle = 16, atUserData = 17, atPointSource = 18;

template <typename T> T field(const std::uint8_t* Item, unsigned At) {
  return LoadLittle<T>(reinterpret_cast<const char*>(Item) + At);
}

template <typename T> void setField(std::uint8_t* Item, unsigned At, T Value) {
  std::memcpy(Item + At, &Value, sizeof Value);
}

// The next value of a byte field, by the model of its last value, made when first needed.
template <typename TModels>
[[gnu::always_inline]] inline std::uint8_t decodeByte(TArithmeticDecoder& Decoder, TModels& Models,
                                                      std::uint8_t Last) {
  if (!Models[Last]) {
    Models[Last] = std::make_unique<TSymbolModel>(256);
    Models[Last]->Reset();
  }
  return static_cast<std::uint8_t>(Decoder.DecodeSymbol(*Models[Last]));
}

} // namespace

TPoint10Decoder::TPoint10Decoder() = default;

void TPoint10Decoder::Start(const std::uint8_t* Item) {
  std::memcpy(last, Item, Size);
  for (int i = 0; i < 16; ++i) {
    lastIntensity[i] = 0;
    lastXDiff[i].Reset();
    lastYDiff[i].Reset();
  }
  for (std::int32_t& height : lastHeight)
    height = 0;
  changedValues.Reset();
  intensity.Reset();
  scanAngleRank[0].Reset();
  scanAngleRank[1].Reset();
  pointSource.Reset();
  for (TModels* models : {&bitByte, &classification, &userData})
    for (auto& model : *models)
      if (model)
        model->Reset();
  dx.Reset();
  dy.Reset();
  z.Reset();
}

void TPoint10Decoder::Decode(TArithmeticDecoder& Shared, std::uint8_t* Item) {
  TArithmeticDecoder Decoder = Shared; // in registers while this item decodes
  const std::uint32_t changed = Decoder.DecodeSymbol(changedValues);
  unsigned r = last[atReturns] & 7;
  unsigned n = (last[atReturns] >> 3) & 7;
  if (changed != 0) {
    if (changed & 32) {
      last[atReturns] = decodeByte(Decoder, bitByte, last[atReturns]);
      r = last[atReturns] & 7;
      n = (last[atReturns] >> 3) & 7;
    }
    const unsigned m = ReturnKind8[n][r];
    if (changed & 16) {
      const auto value =
          static_cast<std::uint16_t>(intensity.Decode(Decoder, lastIntensity[m], m < 3 ? m : 3));
      lastIntensity[m] = value;
      setField(last, atIntensity, value);
    } else {
      setField(last, atIntensity, lastIntensity[m]);
    }
    if (changed & 8)
      last[atClass] = decodeByte(Decoder, classification, last[atClass]);
    if (changed & 4) {
      const unsigned direction = (last[atReturns] >> 6) & 1;
      last[atScanAngle] =
          static_cast<std::uint8_t>(Decoder.DecodeSymbol(scanAngleRank[direction]) + last[atScanAngle]);
    }
    if (changed & 2)
      last[atUserData] = decodeByte(Decoder, userData, last[atUserData]);
    if (changed & 1)
      setField(
          last, atPointSource,
          static_cast<std::uint16_t>(pointSource.Decode(Decoder, field<std::uint16_t>(last, atPointSource))));
  }
  const unsigned m = ReturnKind8[n][r];
  const unsigned l = ReturnLevel(n, r);
  const unsigned single = n == 1;

  std::int32_t diff = dx.Decode(Decoder, lastXDiff[m].Get(), single);
  setField(last, atX,
           static_cast<std::int32_t>(static_cast<std::uint32_t>(field<std::int32_t>(last, atX)) + diff));
  lastXDiff[m].Add(diff);

  diff = dy.Decode(Decoder, lastYDiff[m].Get(), single + BitLengthContext(dx.K(), 20));
  setField(last, atY,
           static_cast<std::int32_t>(static_cast<std::uint32_t>(field<std::int32_t>(last, atY)) + diff));
  lastYDiff[m].Add(diff);

  const std::int32_t height =
      z.Decode(Decoder, lastHeight[l], single + BitLengthContext((dx.K() + dy.K()) / 2, 18));
  setField(last, atZ, height);
  lastHeight[l] = height;

  std::memcpy(Item, last, Size);
  Shared = Decoder;
}

} // namespace stelvane
