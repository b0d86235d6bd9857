#pragma once

#include <memory>

#include "formats/ByteSource.h"
#include "formats/InputBuffer.h"

namespace stelvane {

// The data inflated from a gzip stream (members one after the other, as gzip writes them),
// a block at a time: the whole file is never held. Bytes after the last member that do not start
// another member are ignored, as gzip does.
class TGzipSource : public TByteSource {
public:
  explicit TGzipSource(TInputBuffer& Compressed);
  ~TGzipSource() override;
  TGzipSource(const TGzipSource&) = delete;
  TGzipSource& operator=(const TGzipSource&) = delete;

  // Throws EFormatError for corrupt data and for data that end inside a member.
  std::size_t Read(char* Into, std::size_t Most) override;

  // Whether Data starts with the gzip magic bytes.
  static bool Starts(std::string_view Data) noexcept;

private:
  bool startMember();

  struct TStream;
  TInputBuffer& compressed;
  std::unique_ptr<TStream> stream;
  bool inMember = false;
  bool finished = false;
};

} // namespace stelvane
