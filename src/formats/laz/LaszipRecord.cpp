#include "formats/laz/LaszipRecord.h"

#include "formats/BinaryLoad.h"
#include "formats/FormatError.h"

namespace stelvane {

namespace {

constexpr std::size_t fixedPart = 34; // the fields before the item list
constexpr std::size_t itemSize = 6;

std::uint16_t load16(const std::uint8_t* Data, std::size_t At) {
  return LoadLittle<std::uint16_t>(reinterpret_cast<const char*>(Data) + At);
}

} // namespace

TLaszipRecord ParseLaszipRecord(const std::uint8_t* Data, std::size_t Size) {
  if (Size < fixedPart)
    throw EFormatError("LASzip record", "it is too short");
  TLaszipRecord record;
  record.Compressor = load16(Data, 0);
  record.Coder = load16(Data, 2);
  record.ChunkSize = LoadLittle<std::uint32_t>(reinterpret_cast<const char*>(Data) + 12);
  const std::uint16_t count = load16(Data, 32);
  if (Size < fixedPart + itemSize * count)
    throw EFormatError("LASzip record", "it is too short for its " + std::to_string(count) + " items");
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = fixedPart + itemSize * i;
    record.Items.push_back(
        {static_cast<TLazItemType>(load16(Data, at)), load16(Data, at + 2), load16(Data, at + 4)});
  }
  return record;
}

std::string LazItemName(TLazItemType Type) {
  static const char* const names[] = {"byte",    "short",   "integer",   "long",         "float",
                                      "double",  "point10", "gpstime11", "rgb12",        "wavepacket13",
                                      "point14", "rgb14",   "rgbnir14",  "wavepacket14", "byte14"};
  const auto index = static_cast<std::size_t>(Type);
  return index < std::size(names) ? names[index] : "item type " + std::to_string(index);
}

} // namespace stelvane
