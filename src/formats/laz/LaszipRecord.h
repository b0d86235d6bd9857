#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace stelvane {

// The kinds of item a LAZ point record is made of.
enum class TLazItemType : std::uint16_t {
  ltByte = 0, // extra bytes, formats 0 to 5
  ltShort = 1,
  ltInteger = 2,
  ltLong = 3,
  ltFloat = 4,
  ltDouble = 5,
  ltPoint10 = 6,
  ltGpsTime11 = 7,
  ltRgb12 = 8,
  ltWavepacket13 = 9,
  ltPoint14 = 10,
  ltRgb14 = 11,
  ltRgbNir14 = 12,
  ltWavepacket14 = 13,
  ltByte14 = 14, // extra bytes, formats 6 to 10
};

struct TLazItem {
  TLazItemType Type;
  std::uint16_t Size;
  std::uint16_t Version;
};

// The "laszip encoded" record (user "laszip encoded", record 22204) that says how the points of
// a LAZ file are compressed.
struct TLaszipRecord {
  static constexpr std::uint32_t VariableChunks = 0xFFFFFFFF;

  std::uint16_t Compressor = 0; // 1 pointwise, 2 chunked, 3 layered chunked
  std::uint16_t Coder = 0;      // 0: arithmetic, the only one there is
  std::uint32_t ChunkSize = 0;  // points per chunk, or VariableChunks
  std::vector<TLazItem> Items;
};

// The record in its Size bytes at Data. Throws EFormatError when it cannot be read.
TLaszipRecord ParseLaszipRecord(const std::uint8_t* Data, std::size_t Size);

// The name of an item type for messages: "point10", "rgb14", ...
std::string LazItemName(TLazItemType Type);

} // namespace stelvane
