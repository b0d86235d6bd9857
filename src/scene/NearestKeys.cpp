#include "scene/NearestKeys.h"

namespace stelvane {

namespace {

// One candidate against the best so far, without a branch, so that the loops below run in
// vector instructions.
inline void take(std::uint64_t Key, std::uint32_t Value, std::uint64_t& Best,
                 std::uint32_t& BestValue) noexcept {
  const bool wins = Key > Best;
  Best = wins ? Key : Best;
  BestValue = wins ? Value : BestValue;
}

} // namespace

// GCC makes a copy of each loop for the wider vector units and picks one when the program starts;
// clang's fuzzing build does not link such copies, and takes the plain loop.
#if defined(__GNUC__) && !defined(__clang__)
#define STELVANE_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define STELVANE_VECTOR_CLONES
#endif

STELVANE_VECTOR_CLONES void
NearestKeys::OfPlus(const std::uint64_t* Lines, const std::uint64_t* AboveKeys,
                    const std::uint32_t* AboveValues, const std::uint64_t* AtKeys,
                    const std::uint32_t* AtValues, const std::uint64_t* BelowKeys,
                    const std::uint32_t* BelowValues, std::uint64_t* __restrict Best,
                    std::uint32_t* __restrict BestValue, int Count) noexcept {
  for (int x = 0; x < Count; ++x) {
    std::uint64_t best = Lines ? Lines[x] : 0;
    std::uint32_t value = UnknownValue;
    take(AtKeys[x], AtValues[x], best, value);
    take(AtKeys[x - 1], AtValues[x - 1], best, value);
    take(AtKeys[x + 1], AtValues[x + 1], best, value);
    take(AboveKeys[x], AboveValues[x], best, value);
    take(BelowKeys[x], BelowValues[x], best, value);
    Best[x] = best;
    BestValue[x] = value;
  }
}

STELVANE_VECTOR_CLONES void
NearestKeys::RaiseByRun(const std::uint64_t* Keys, const std::uint32_t* Values, int From, int To,
                        std::uint64_t* __restrict Best, std::uint32_t* __restrict BestValue,
                        int Count) noexcept {
  for (int dx = From; dx <= To; ++dx)
    for (int x = 0; x < Count; ++x)
      take(Keys[x - dx], Values[x - dx], Best[x], BestValue[x]);
}

} // namespace stelvane
