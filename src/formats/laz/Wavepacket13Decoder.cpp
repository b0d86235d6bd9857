#include "formats/laz/Wavepacket13Decoder.h"

#include <cstring>

namespace stelvane {

namespace {

// Byte places in the item.
constexpr unsigned atOffset = 1, atPacketSize = 9, atReturnPoint = 13, atDirection = 17;

template <typename T> T load(const std::uint8_t* Item, unsigned At) {
  T value;
  std::memcpy(&value, Item + At, sizeof value);
  return value;
}

template <typename T> void store(std::uint8_t* Item, unsigned At, T Value) {
  std::memcpy(Item + At, &Value, sizeof Value);
}

} // namespace

void TWavepacket13Decoder::Start(const std::uint8_t* Item) {
  std::memcpy(last, Item, Size);
  lastOffsetDiff = 0;
  lastOffsetKind = 0;
  packetIndex.Reset();
  for (TSymbolModel& model : offsetKind)
    model.Reset();
  offsetDiff.Reset();
  packetSize.Reset();
  returnPoint.Reset();
  direction.Reset();
}

void TWavepacket13Decoder::Decode(TArithmeticDecoder& Decoder, std::uint8_t* Item) {
  std::uint8_t item[Size];
  item[0] = static_cast<std::uint8_t>(Decoder.DecodeSymbol(packetIndex));
  const auto lastOffset = load<std::uint64_t>(last, atOffset);
  const auto lastSize = load<std::uint32_t>(last, atPacketSize);
  lastOffsetKind = Decoder.DecodeSymbol(offsetKind[lastOffsetKind]);
  std::uint64_t offset;
  switch (lastOffsetKind) {
  case 0: // the same data
    offset = lastOffset;
    break;
  case 1: // the data right after the last packet's
    offset = lastOffset + lastSize;
    break;
  case 2:
    lastOffsetDiff = offsetDiff.Decode(Decoder, lastOffsetDiff);
    offset = lastOffset + static_cast<std::uint64_t>(static_cast<std::int64_t>(lastOffsetDiff));
    break;
  default:
    offset = Decoder.ReadInt64();
    break;
  }
  store(item, atOffset, offset);
  store(item, atPacketSize, packetSize.Decode(Decoder, static_cast<std::int32_t>(lastSize)));
  store(item, atReturnPoint, returnPoint.Decode(Decoder, load<std::int32_t>(last, atReturnPoint)));
  for (unsigned axis = 0; axis < 3; ++axis)
    store(item, atDirection + 4 * axis,
          direction.Decode(Decoder, load<std::int32_t>(last, atDirection + 4 * axis), axis));
  std::memcpy(last, item, Size);
  std::memcpy(Item, item, Size);
}

} // namespace stelvane
