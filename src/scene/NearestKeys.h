#pragma once

#include <cstdint>

namespace stelvane {

// The key and paint value that win at each pixel of a row of a colour picture: the largest of
// the row's line key (where Lines is not null) and the centre keys of the dots whose shape
// covers the pixel, with the value kept beside the winning centre key (UnknownValue for a line
// key or none). A run of Count pixels; each centre row's pointers stand at the row's pixel 0.
struct NearestKeys {
  static constexpr std::uint32_t UnknownValue = 0xFFFFFFFFu;

  // The five-pixel plus: centres at the pixel, left and right of it, above and below it.
  static void OfPlus(const std::uint64_t* Lines, const std::uint64_t* AboveKeys,
                     const std::uint32_t* AboveValues, const std::uint64_t* AtKeys,
                     const std::uint32_t* AtValues, const std::uint64_t* BelowKeys,
                     const std::uint32_t* BelowValues, std::uint64_t* Best, std::uint32_t* BestValue,
                     int Count) noexcept;
  // Best and BestValue raised by the centres From .. To columns left of each pixel (a run of a
  // shape, its offsets negated), starting from what they hold.
  static void RaiseByRun(const std::uint64_t* Keys, const std::uint32_t* Values, int From, int To,
                         std::uint64_t* Best, std::uint32_t* BestValue, int Count) noexcept;
};

} // namespace stelvane
