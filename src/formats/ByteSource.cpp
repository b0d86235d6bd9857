#include "formats/ByteSource.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stelvane {

TFileSource::TFileSource(const std::string& FileName, OpenProgress Progress) : progress(std::move(Progress)) {
  if (FileName.find('\0') != std::string::npos) // no file has such a name
    throw EInOutError::FromErrno(ENOENT);
  file = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0)
    throw EInOutError::FromErrno(errno);
  struct stat status {};
  if (::fstat(file, &status) != 0 || S_ISDIR(status.st_mode)) {
    const int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
    ::close(file);
    throw EInOutError::FromErrno(error);
  }
  if (S_ISREG(status.st_mode))
    size = static_cast<std::uint64_t>(status.st_size);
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
