#include "scene/RandomSource.h"

namespace stelvane {

RandomSource& ProgramRandom() noexcept {
  static RandomSource source;
  return source;
}

} // namespace stelvane
