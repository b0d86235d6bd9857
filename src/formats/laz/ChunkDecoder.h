#pragma once

#include <cstdint>
#include <memory>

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

// A decoder for point records of RecordLength bytes compressed as Record says. Throws
// EFormatError for a compression or item list it cannot decode, or items that do not add up to
// the record.
std::unique_ptr<TChunkDecoder> MakeChunkDecoder(const TLaszipRecord& Record, unsigned RecordLength);

} // namespace stelvane
