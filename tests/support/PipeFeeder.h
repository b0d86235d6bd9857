#pragma once

// Test inputs that no file holds: bytes written into a named pipe by a thread, endless if need
// be, and the process's address-space limit to read them under.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stelvane {

inline constexpr std::uint64_t endless = 0;

// What a writer feeds through a named pipe: Head, then Body over and over for BodyBytes bytes
// (or until the reader goes when endless), then Tail.
struct TStream {
  std::string Head;
  std::string Body;
  std::uint64_t BodyBytes;
  std::string Tail;
};

// Writes a TStream into a fresh named pipe from a thread of its own, so that no file holds it.
class TPipeFeeder {
public:
  explicit TPipeFeeder(const TStream& Stream) : stream(Stream) {
    name = (std::filesystem::temp_directory_path() /
            ("stelvane-pipe-" + std::to_string(::getpid()) + "-" + std::to_string(++counter)))
               .string();
    ::mkfifo(name.c_str(), 0600);
    std::signal(SIGPIPE, SIG_IGN); // a reader that leaves early ends the writing, not the process
    block.reserve(64 * 1024 + Stream.Body.size());
    while (block.size() < 64 * 1024)
      block += Stream.Body;
    writer = std::thread([this] { feed(); });
  }
  ~TPipeFeeder() {
    ::close(::open(name.c_str(), O_RDONLY | O_NONBLOCK)); // lets a writer that found no reader go on
    writer.join();
    ::unlink(name.c_str());
  }
  const std::string& Name() const { return name; }

private:
  bool write(const char* Data, std::size_t Size) {
    while (Size > 0) {
      const ssize_t count = ::write(file, Data, Size);
      if (count <= 0)
        return false; // the reader has gone
      Data += count;
      Size -= std::size_t(count);
    }
    return true;
  }
  void feed() {
    file = ::open(name.c_str(), O_WRONLY);
    bool open = write(stream.Head.data(), stream.Head.size());
    for (std::uint64_t left = stream.BodyBytes; open && (stream.BodyBytes == endless || left > 0);) {
      const std::size_t count = stream.BodyBytes == endless ? block.size() : std::min<std::uint64_t>(left, block.size());
      open = write(block.data(), count);
      left -= count;
    }
    if (open)
      write(stream.Tail.data(), stream.Tail.size());
    ::close(file);
  }

  static inline int counter = 0;
  TStream stream;
  std::string name;
  std::string block;
  int file = -1;
  std::thread writer;
};

// Bytes of address space the process holds now.
inline std::uint64_t addressSpace() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// Limits the process's address space to what it holds now plus Room bytes.
inline void limitAddressSpace(std::uint64_t Room) {
  const rlimit limit{addressSpace() + Room, RLIM_INFINITY};
  ::setrlimit(RLIMIT_AS, &limit);
}

} // namespace stelvane
