#include "common/Errors.h"

#include <cerrno>
#include <new>

namespace stelvane {

namespace {

std::string inOutMessage(int Code) {
  switch (Code) {
  case 2:
    return "File not found";
  case 5:
    return "File access denied";
  default:
    return "I/O error " + std::to_string(Code);
  }
}

} // namespace

EInOutError::EInOutError(int Code) : EStelvaneError(inOutMessage(Code)), code(Code) {}

EInOutError EInOutError::FromErrno(int Errno) {
  switch (Errno) {
  case ENOENT:
  case ENOTDIR:
    return EInOutError(2);
  case EACCES:
  case EPERM:
  case EISDIR:
    return EInOutError(5);
  default:
    return EInOutError("I/O error " + std::to_string(Errno), Errno);
  }
}

std::string ErrorDisplayText(const std::string& Message) {
  if (!Message.empty() && static_cast<unsigned char>(Message.back()) > static_cast<unsigned char>('.'))
    return Message + ".";
  return Message;
}

std::string ErrorDisplayText(const std::exception& Error) {
  if (dynamic_cast<const std::bad_alloc*>(&Error))
    return ErrorDisplayText(EOutOfMemory().what());
  if (const auto* own = dynamic_cast<const EStelvaneError*>(&Error))
    return ErrorDisplayText(own->Message());
  return ErrorDisplayText(std::string(Error.what()));
}

} // namespace stelvane
