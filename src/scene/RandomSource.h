#pragma once

#include <cstdint>

namespace stelvane {

// A linear congruential random source: a 32-bit seed that starts at 0, so every run yields the
// same sequence for the same actions.
class RandomSource {
public:
  // A whole number from 0 to N - 1 (0 when N <= 0): the next seed's share of N.
  int Random(int N) noexcept {
    Seed = Seed * 134775813u + 1u;
    if (N <= 0)
      return 0;
    return int((std::uint64_t(Seed) * std::uint64_t(N)) >> 32);
  }

  std::uint32_t Seed = 0;
};

// The one source the whole program draws from; in its start state when the program starts.
RandomSource& ProgramRandom() noexcept;

} // namespace stelvane
