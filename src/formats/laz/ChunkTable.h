#pragma once

#include <cstdint>
#include <vector>

#include "formats/ByteSource.h"
#include "formats/laz/LaszipRecord.h"

namespace stelvane {

// One chunk of a LAZ file's point data: where its bytes are and how many points they hold.
struct TLazChunk {
  std::uint64_t Offset; // in the file
  std::uint64_t Bytes;
  std::uint64_t Points;
};

// Where a LAZ file's point data and chunk table are.
struct TChunkTablePlace {
  std::uint64_t FirstChunk;  // the offset of the first chunk's bytes
  std::uint64_t TableOffset; // as the point data's first 8 bytes give it (UINT64_MAX: not given)
};

// The chunks of a file of PointCount points of RecordLength bytes, compressed as Record says,
// from its chunk table, read from Source (which must allow random access). Throws EFormatError
// with the place "chunk table" when the table cannot be read or disagrees with the file.
std::vector<TLazChunk> ReadChunkTable(TByteSource& Source, TChunkTablePlace Place,
                                      const TLaszipRecord& Record, std::uint64_t PointCount,
                                      unsigned RecordLength);

} // namespace stelvane
