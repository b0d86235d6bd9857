#include "scene/LineReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/Errors.h"

namespace stelvane {

namespace {

constexpr char endOfFileMark = 26;

} // namespace

TLineReader::TLineReader(const std::string& FileName) {
  if (FileName.find('\0') != std::string::npos) // no file has such a name
    throw EInOutError::FromErrno(ENOENT);
  file = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0)
    throw EInOutError::FromErrno(errno);
  struct stat status {};
  if (::fstat(file, &status) != 0 || S_ISDIR(status.st_mode)) {
    const int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
    Close();
    throw EInOutError::FromErrno(error);
  }
  if (S_ISREG(status.st_mode))
    fileSize = static_cast<std::size_t>(status.st_size);
}

TLineReader::~TLineReader() {
  Close();
}

void TLineReader::Close() noexcept {
  if (file >= 0)
    ::close(file);
  file = -1;
}

bool TLineReader::readMore() {
  if (dataEnded || file < 0)
    return false;
  if (begin > 0) {
    std::memmove(buffer.get(), buffer.get() + begin, end - begin);
    end -= begin;
    begin = 0;
  }
  if (end == capacity) { // first block, or a line longer than the buffer
    const std::size_t grown = std::max(BlockSize, capacity * 2);
    auto bigger = std::make_unique_for_overwrite<char[]>(grown + Slack);
    if (end > 0)
      std::memcpy(bigger.get(), buffer.get(), end);
    buffer = std::move(bigger);
    capacity = grown;
  }
  ssize_t count;
  do
    count = ::read(file, buffer.get() + end, capacity - end);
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

bool TLineReader::NextLine(std::string_view& Line) {
  std::size_t searched = 0; // bytes of the pending line known to hold no line feed
  for (;;) {
    const char* start = buffer.get() + begin;
    const void* feed =
        end > begin + searched ? std::memchr(start + searched, '\n', end - begin - searched) : nullptr;
    if (feed) {
      const auto length = static_cast<std::size_t>(static_cast<const char*>(feed) - start);
      Line = std::string_view(start, length);
      begin += length + 1;
      return true;
    }
    searched = end - begin;
    if (!readMore()) {
      if (begin == end)
        return false;
      Line = std::string_view(buffer.get() + begin, end - begin);
      begin = end;
      return true;
    }
  }
}

std::string_view TLineReader::ReadAhead() {
  if (end == 0)
    readMore();
  return std::string_view(buffer.get() + begin, end - begin);
}

} // namespace stelvane
