#include "formats/LineReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/Errors.h"
#include "common/ReadOnlyFile.h"

namespace stelvane {

namespace {

constexpr char endOfFileMark = 26;

} // namespace

TLineReader::TLineReader(const std::string& FileName) {
  const ReadOnlyFile opened = OpenReadOnly(FileName);
  file = opened.Descriptor;
  fileSize = static_cast<std::size_t>(opened.Size);
}

TLineReader::~TLineReader() {
  Close();
}

void TLineReader::Close() noexcept {
  if (file >= 0)
    ::close(file);
  file = -1;
  dataEnded = true;
}

bool TLineReader::readMore() {
  if (dataEnded || file < 0)
    return false;
  if (!buffer)
    buffer = std::make_unique_for_overwrite<char[]>(BlockSize + Slack);
  if (begin > 0) {
    std::memmove(buffer.get(), buffer.get() + begin, end - begin);
    end -= begin;
    begin = 0;
  }
  if (end == BlockSize)
    return false; // full: the caller hands out a piece first
  ssize_t count;
  do
    count = ::read(file, buffer.get() + end, BlockSize - end);
  while (count < 0 && errno == EINTR);
  if (count < 0)
    throw EInOutError::FromErrno(errno);
  const char* fresh = buffer.get() + end;
  if (const void* mark = std::memchr(fresh, endOfFileMark, static_cast<std::size_t>(count))) {
    count = static_cast<const char*>(mark) - fresh;
    dataEnded = true;
  }
  if (count == 0)
    dataEnded = true;
  end += static_cast<std::size_t>(count);
  std::memset(buffer.get() + end, 0, Slack); // defined bytes after the last line
  return count > 0;
}

bool TLineReader::lineOrPiece(std::string_view& Text, bool& Ended) {
  std::size_t searched = 0; // bytes of the pending text known to hold no line feed
  for (;;) {
    const char* start = buffer ? buffer.get() + begin : nullptr;
    const void* feed =
        end > begin + searched ? std::memchr(start + searched, '\n', end - begin - searched) : nullptr;
    if (feed) {
      const auto length = static_cast<std::size_t>(static_cast<const char*>(feed) - start);
      Text = std::string_view(start, length);
      begin += length + 1;
      Ended = true;
      return true;
    }
    searched = end - begin;
    if (!readMore()) {
      if (begin == end && dataEnded)
        return false;
      Text = std::string_view(buffer.get() + begin, end - begin);
      begin = end;
      Ended = dataEnded;
      return true;
    }
  }
}

bool TLineReader::NextLine(std::string_view& Line, bool& Whole) {
  return lineOrPiece(Line, Whole);
}

void TLineReader::NextPiece(std::string_view& Piece, bool& Last) {
  if (!lineOrPiece(Piece, Last)) {
    Piece = std::string_view();
    Last = true;
  }
}

std::string_view TLineReader::ReadAhead() {
  if (end == 0)
    readMore();
  return std::string_view(buffer.get() + begin, end - begin);
}

} // namespace stelvane
