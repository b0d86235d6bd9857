#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "formats/laz/LaszipRecord.h"

namespace stelvane {

// The fields of a decoded point that the scene uses: the record's coordinate integers.
struct TLazPoint {
  std::int32_t X;
  std::int32_t Y;
  std::int32_t Z;
};

// Decodes the chunks of one LAZ file. Chunks are independent, so each thread has its own
// decoder and reuses it from chunk to chunk.
class TChunkDecoder {
public:
  virtual ~TChunkDecoder() = default;
  // Decodes the Count points (at least 1) of the chunk in [Begin, End) into Points. Throws
  // EFormatError when the bytes cannot be those points.
  virtual void Decode(const std::uint8_t* Begin, const std::uint8_t* End, std::uint64_t Count,
                      TLazPoint* Points) = 0;
};

// Every chunk starts with its first record uncompressed: copies it from [Begin, End) to Record
// (whose size is the record length) and its coordinates to First. Throws EFormatError when the
// chunk is shorter than a record.
void TakeFirstRecord(const std::uint8_t* Begin, const std::uint8_t* End, std::vector<std::uint8_t>& Record,
                     TLazPoint& First);

// The coordinates at the start of a record.
inline TLazPoint RecordCoordinates(const std::uint8_t* Record) noexcept {
  TLazPoint point;
  std::memcpy(&point, Record, sizeof point);
  return point;
}

// A decoder for point records of RecordLength bytes compressed as Record says. Throws
// EFormatError for a compression or item list it cannot decode, or items that do not add up to
// the record.
std::unique_ptr<TChunkDecoder> MakeChunkDecoder(const TLaszipRecord& Record, unsigned RecordLength);

} // namespace stelvane
