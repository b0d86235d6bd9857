#include "formats/ByteSource.h"

#include "common/ReadOnlyFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stelvane {

TFileSource::TFileSource(const std::string& FileName, OpenProgress Progress) : progress(std::move(Progress)) {
  const ReadOnlyFile opened = OpenReadOnly(FileName);
  file = opened.Descriptor;
  size = opened.Size;
#if defined(POSIX_FADV_SEQUENTIAL)
  ::posix_fadvise(file, 0, 0, POSIX_FADV_SEQUENTIAL); // a hint: larger read-ahead
#endif
}

TFileSource::~TFileSource() {
  ::close(file);
}

std::size_t TFileSource::Read(char* Into, std::size_t Most) {
  if (progress && !progress(position, size))
    throw EOpenCancelled();
  ssize_t count;
  do
    count = ::read(file, Into, Most);
  while (count < 0 && errno == EINTR);
  if (count < 0)
    throw EInOutError::FromErrno(errno);
  position += static_cast<std::uint64_t>(count);
  if (count == 0 && !ended) {
    ended = true;
    if (progress && !progress(position, position))
      throw EOpenCancelled();
  }
  return static_cast<std::size_t>(count);
}

} // namespace stelvane
