#pragma once

#include <vector>

#include "formats/laz/ChunkDecoder.h"
#include "formats/laz/Point14Decoder.h"

namespace stelvane {

// Chunks of compressor 3 (LAS 1.4 point formats 6 to 10): the first record uncompressed, the
// chunk's point count, the byte count of every layer of every item, then the layers. Each
// layer is its own arithmetic stream, so the layers nobody asks for are skipped unread.
class TLayeredChunkDecoder : public TChunkDecoder {
public:
  // Items must be known, start with point14 and add up to RecordLength.
  TLayeredChunkDecoder(const std::vector<TLazItem>& Items, unsigned RecordLength);
  void Decode(const std::uint8_t* Begin, const std::uint8_t* End, std::uint64_t Count,
              TLazPoint* Points) override;

private:
  unsigned layers = 0; // of all items
  std::vector<std::uint8_t> record;
  TPoint14Decoder point;
};

} // namespace stelvane
