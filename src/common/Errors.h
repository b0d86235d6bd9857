#pragma once

#include <stdexcept>
#include <string>

namespace stelvane {

// Base of every error the system raises; what() is exactly the message the user sees
// (before the error display's full-stop rule).
class EStelvaneError : public std::runtime_error {
public:
  explicit EStelvaneError(const std::string& Message) : std::runtime_error(Message), message(Message) {}
  // The whole message: what() ends at the first NUL byte, which a quoted field may hold.
  const std::string& Message() const noexcept { return message; }

private:
  std::string message;
};

// The floating-point faults that the arithmetic rules turn into errors.
class EInvalidOp : public EStelvaneError {
public:
  EInvalidOp() : EStelvaneError("Invalid floating point operation") {}
};

class EZeroDivide : public EStelvaneError {
public:
  EZeroDivide() : EStelvaneError("Floating point division by zero") {}
};

class EOverflow : public EStelvaneError {
public:
  EOverflow() : EStelvaneError("Floating point overflow") {}
};

// A text that the decimal conversion cannot read.
class EConvertError : public EStelvaneError {
public:
  explicit EConvertError(const std::string& Text)
      : EStelvaneError("'" + Text + "' is not a valid floating point value") {}
};

// Memory the system cannot give; also what a std::bad_alloc shows as.
class EOutOfMemory : public EStelvaneError {
public:
  EOutOfMemory() : EStelvaneError("Out of memory") {}
};

// A file that cannot be opened or read. Code uses the classic DOS numbering:
// 2 "File not found", 5 "File access denied", anything else "I/O error %d".
class EInOutError : public EStelvaneError {
public:
  explicit EInOutError(int Code);
  // From a POSIX errno: "File not found" (code 2) for a missing file or path, "File access
  // denied" (code 5) where the system refused access, a folder included; any other failure is
  // "I/O error %d" with the errno itself, even where that number is 2 or 5.
  static EInOutError FromErrno(int Errno);
  int ErrorCode() const noexcept { return code; }

private:
  EInOutError(const std::string& Message, int Code) : EStelvaneError(Message), code(Code) {}

  int code;
};

// The text the standard error display shows for an error: its message ("Out of memory" for a
// std::bad_alloc), plus a full stop when the message's last character sorts after ".".
std::string ErrorDisplayText(const std::exception& Error);
std::string ErrorDisplayText(const std::string& Message);

} // namespace stelvane
