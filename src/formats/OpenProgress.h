#pragma once

#include <cstdint>
#include <functional>

#include "common/Errors.h"

namespace stelvane {

// How far a read has come, in bytes of the file; returns false to cancel. Called on the reading thread.
using OpenProgress = std::function<bool(std::uint64_t Done, std::uint64_t Total)>;

// Thrown when the progress callback asked to stop.
class EOpenCancelled : public EStelvaneError {
public:
  EOpenCancelled() : EStelvaneError("Cancelled") {}
};

} // namespace stelvane
