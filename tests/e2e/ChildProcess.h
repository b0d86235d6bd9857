#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace stelvane::e2e {

// A program started by a test, ended (SIGTERM, then SIGKILL) when the object goes; it also dies
// with the test program, so a crashed test leaves no server or window behind.
class ChildProcess {
public:
  // Starts Program with Arguments; Environment entries ("NAME=value") are added to the test's own.
  // KeepFd, when not -1, stays open in the child under the same number.
  ChildProcess(const std::string& Program, const std::vector<std::string>& Arguments,
               const std::vector<std::string>& Environment = {}, int KeepFd = -1);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const noexcept { return pid; }
  // Whether the program still runs; once it has ended, ExitStatus() holds its wait status.
  bool Running();
  int ExitStatus() const noexcept { return status; }
  // Ends the program and waits for it.
  void Stop();

private:
  pid_t pid = -1;
  int status = 0;
};

} // namespace stelvane::e2e
