#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "formats/ByteSource.h"

namespace stelvane {

// A window of fixed size onto a byte stream, refilled as its data are consumed: readers parse
// straight from it, so memory stays one block whatever the file holds.
class TInputBuffer {
public:
  // Bytes the window holds: large enough to make reads rare, small enough to stay in the cache.
  static constexpr std::size_t Capacity = 256 * 1024;
  // Readable bytes, all zero, that follow the data in the window.
  static constexpr std::size_t Slack = 16;

  explicit TInputBuffer(TByteSource& Source);

  // The data read and not yet consumed, followed by Slack zero bytes.
  std::string_view Data() const noexcept { return {buffer.get() + begin, end - begin}; }
  // Reads until at least Count (at most Capacity) bytes are in the window; false when the
  // stream ends first.
  bool Fill(std::size_t Count);
  // Reads more of the stream into the window if it has room; false when nothing more came.
  bool More();
  void Consume(std::size_t Count) noexcept {
    begin += Count;
    consumed += Count;
  }
  // Whether the stream has ended and every byte of it is consumed.
  bool AtEnd();
  // The stream the window reads from.
  TByteSource& Source() const noexcept { return source; }
  // Bytes of the stream consumed so far.
  std::uint64_t Consumed() const noexcept { return consumed; }

private:
  TByteSource& source;
  std::unique_ptr<char[]> buffer;
  std::size_t begin = 0; // unconsumed data are [begin, end)
  std::size_t end = 0;
  std::uint64_t consumed = 0;
  bool ended = false;
};

} // namespace stelvane
