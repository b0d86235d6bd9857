#include "formats/laz/Rgb12Decoder.h"

#include <algorithm>
#include <cstring>

namespace stelvane {

namespace {

int clampByte(int Value) {
  return std::clamp(Value, 0, 255);
}

} // namespace

void TRgb12Decoder::Start(const std::uint8_t* Item) {
  std::memcpy(last, Item, Size);
  changedBytes.Reset();
  for (TSymbolModel& model : byteDiff)
    model.Reset();
}

void TRgb12Decoder::Decode(TArithmeticDecoder& Decoder, std::uint8_t* Item) {
  // The byte Part of colour Colour: the last one plus a coded difference when bit Bit says so.
  const std::uint32_t changed = Decoder.DecodeSymbol(changedBytes);
  const auto lowOf = [](std::uint16_t V) { return int(V & 0xFF); };
  const auto highOf = [](std::uint16_t V) { return int(V >> 8); };
  const auto next = [&](unsigned Bit, int Prediction, int LastByte) {
    if (!(changed & (1u << Bit)))
      return LastByte;
    return int(static_cast<std::uint8_t>(Decoder.DecodeSymbol(byteDiff[Bit]) + Prediction));
  };
  std::uint16_t colour[3];
  const int redLow = next(0, lowOf(last[0]), lowOf(last[0]));
  const int redHigh = next(1, highOf(last[0]), highOf(last[0]));
  colour[0] = static_cast<std::uint16_t>(redLow | redHigh << 8);
  if (changed & (1u << 6)) {
    int diff = redLow - lowOf(last[0]);
    const int greenLow = next(2, clampByte(diff + lowOf(last[1])), lowOf(last[1]));
    diff = (diff + greenLow - lowOf(last[1])) / 2;
    const int blueLow = next(4, clampByte(diff + lowOf(last[2])), lowOf(last[2]));
    diff = redHigh - highOf(last[0]);
    const int greenHigh = next(3, clampByte(diff + highOf(last[1])), highOf(last[1]));
    diff = (diff + greenHigh - highOf(last[1])) / 2;
    const int blueHigh = next(5, clampByte(diff + highOf(last[2])), highOf(last[2]));
    colour[1] = static_cast<std::uint16_t>(greenLow | greenHigh << 8);
    colour[2] = static_cast<std::uint16_t>(blueLow | blueHigh << 8);
  } else {
    colour[1] = colour[2] = colour[0];
  }
  std::memcpy(last, colour, Size);
  std::memcpy(Item, colour, Size);
}

} // namespace stelvane
