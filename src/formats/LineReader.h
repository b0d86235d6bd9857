#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace stelvane {

// Streams a file in large blocks and hands out its lines, ended by line feeds; the byte 26
// ends the data. Memory: one block, whatever the file holds: a longer line comes in pieces.
class TLineReader {
public:
  // Bytes read at a time: large enough to make system calls rare, small enough to stay in the
  // cache while they are parsed.
  static constexpr std::size_t BlockSize = 256 * 1024;
  // Readable bytes that follow every line handed out.
  static constexpr std::size_t Slack = 16;

  // Opens FileName for reading; throws EInOutError when it cannot.
  explicit TLineReader(const std::string& FileName);
  ~TLineReader();
  TLineReader(const TLineReader&) = delete;
  TLineReader& operator=(const TLineReader&) = delete;

  // The next line without its line feed (carriage returns left in it); false at the end of the
  // data. A line longer than a block comes in pieces: Whole is then false, Line is its first
  // piece and NextPiece gives the others. Line stays valid until the next call. Throws
  // EInOutError when reading fails.
  bool NextLine(std::string_view& Line, bool& Whole);
  // The next piece of a line that NextLine gave in pieces; Last is true for its last piece.
  void NextPiece(std::string_view& Piece, bool& Last);
  // The data read ahead and not yet handed out, followed by Slack readable bytes; reads the
  // first block if nothing is read yet.
  std::string_view ReadAhead();
  // Hands out the first Count bytes of ReadAhead() without NextLine.
  void Skip(std::size_t Count) noexcept { begin += Count; }
  // Size of the file in bytes, 0 when it is not a regular file.
  std::size_t FileSize() const noexcept { return fileSize; }
  void Close() noexcept;

private:
  bool readMore();
  bool lineOrPiece(std::string_view& Text, bool& Ended);

  int file = -1;
  std::size_t fileSize = 0; // 0 when not a regular file
  std::unique_ptr<char[]> buffer; // BlockSize bytes and Slack
  std::size_t begin = 0; // unread data is [begin, end)
  std::size_t end = 0;
  bool dataEnded = false;
};

} // namespace stelvane
