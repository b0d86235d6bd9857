#include "formats/GzipSource.h"

#include <zlib.h>

#include "formats/FormatError.h"

namespace stelvane {

struct TGzipSource::TStream {
  z_stream Z{};
};

namespace {

// The most one member can hand to inflate at a time: its counts are 32-bit.
constexpr std::size_t largestChunk = 1u << 30;

} // namespace

TGzipSource::TGzipSource(TInputBuffer& Compressed) : compressed(Compressed), stream(std::make_unique<TStream>()) {
  if (inflateInit2(&stream->Z, 16 + MAX_WBITS) != Z_OK) // gzip wrapping only
    throw EOutOfMemory();
}

TGzipSource::~TGzipSource() {
  inflateEnd(&stream->Z);
}

bool TGzipSource::Starts(std::string_view Data) noexcept {
  return Data.size() >= 2 && static_cast<unsigned char>(Data[0]) == 0x1f &&
         static_cast<unsigned char>(Data[1]) == 0x8b;
}

bool TGzipSource::startMember() {
  compressed.Fill(2);
  if (!Starts(compressed.Data()))
    return false;
  inflateReset(&stream->Z);
  inMember = true;
  return true;
}

std::size_t TGzipSource::Read(char* Into, std::size_t Most) {
  z_stream& z = stream->Z;
  z.next_out = reinterpret_cast<Bytef*>(Into);
  z.avail_out = static_cast<uInt>(std::min(Most, largestChunk));
  const uInt room = z.avail_out;
  while (!finished && z.avail_out == room) {
    if (!inMember && !startMember()) {
      finished = true;
      break;
    }
    if (compressed.Data().empty() && !compressed.More())
      throw EFormatError("the gzip data end early");
    const std::string_view data = compressed.Data();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    const int result = inflate(&z, Z_NO_FLUSH);
    compressed.Consume(data.size() - z.avail_in);
    if (result == Z_STREAM_END)
      inMember = false;
    else if (result == Z_MEM_ERROR)
      throw EOutOfMemory();
    else if (result != Z_OK && result != Z_BUF_ERROR)
      throw EFormatError(std::string("the gzip data are corrupt (") + (z.msg ? z.msg : "zlib error") + ")");
  }
  return room - z.avail_out;
}

} // namespace stelvane
