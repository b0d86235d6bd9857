#include "formats/laz/LayeredChunkDecoder.h"

#include "formats/BinaryLoad.h"
#include "formats/FormatError.h"

namespace stelvane {

namespace {

// The layers an item of the layered format has.
unsigned layersOf(const TLazItem& Item) {
  switch (Item.Type) {
  case TLazItemType::ltPoint14:
    return TPoint14Decoder::Layers;
  case TLazItemType::ltRgbNir14:
    return 2; // colour, near infrared
  case TLazItemType::ltByte14:
    return Item.Size; // one per byte
  default:
    return 1;
  }
}

std::uint32_t load32(const std::uint8_t* Data) {
  return LoadLittle<std::uint32_t>(reinterpret_cast<const char*>(Data));
}

} // namespace

TLayeredChunkDecoder::TLayeredChunkDecoder(const std::vector<TLazItem>& Items, unsigned RecordLength)
    : record(RecordLength) {
  for (const TLazItem& item : Items)
    layers += layersOf(item);
}

void TLayeredChunkDecoder::Decode(const std::uint8_t* Begin, const std::uint8_t* End, std::uint64_t Count,
                                  TLazPoint* Points) {
  TakeFirstRecord(Begin, End, record, Points[0]);
  const auto size = static_cast<std::size_t>(End - Begin);
  if (Count == 1)
    return;
  const std::size_t sizesAt = record.size() + 4;
  const std::size_t dataAt = sizesAt + 4 * std::size_t(layers);
  if (size < dataAt)
    throw EFormatError("the compressed data run past the end of their chunk");
  if (const std::uint32_t stated = load32(Begin + record.size()); stated != Count)
    throw EFormatError("the chunk holds " + std::to_string(stated) + " points, the chunk table says " +
                       std::to_string(Count));
  // Point14 comes first: its layers are returns and XY, then Z, then the ones not needed.
  std::uint64_t total = 0;
  for (unsigned i = 0; i < layers; ++i)
    total += load32(Begin + sizesAt + 4 * i);
  if (total > size - dataAt)
    throw EFormatError("its layers need " + std::to_string(total) + " bytes, the chunk has " +
                       std::to_string(size - dataAt));
  const std::uint8_t* xy = Begin + dataAt;
  const std::uint8_t* z = xy + load32(Begin + sizesAt);
  const std::uint8_t* zEnd = z + load32(Begin + sizesAt + 4);
  point.Start(record.data(), xy, z, z, zEnd);
  for (std::uint64_t i = 1; i < Count; ++i) {
    point.Decode(record.data());
    Points[i] = RecordCoordinates(record.data());
  }
}

} // namespace stelvane
