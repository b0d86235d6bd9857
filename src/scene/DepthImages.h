#pragma once

#include "common/HugePages.h"
#include "raster/ClippedLine.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace stelvane {

// Each eye's picture as depth keys: at every pixel the key of the point that shows there, 0
// where none does. A key orders points as they hide one another: the nearer point (the smaller
// distance to the eyes' plane) is the larger key, and at equal distance the later record. The
// largest key wins at a pixel whatever order the points arrive in, so threads that share a
// picture draw it the same as one thread.
class DepthImages {
public:
  static constexpr int RedEye = 0;  // the eye at +HalfEyeSpacing, the right one
  static constexpr int CyanEye = 1; // the eye at -HalfEyeSpacing, the left one
  // How far outside the picture a dot's centre may lie and still show: the largest dot's reach.
  static constexpr int Border = 4;

  // Beside each centre key, what the point that drew it needs to be painted, where the drawing
  // kept it.
  static constexpr std::uint32_t UnknownValue = 0xFFFFFFFFu;
  // One row of a picture's dot centres: the keys, and the values beside them, each from
  // column -Border.
  struct CentreRow {
    std::uint64_t* Keys;
    std::uint32_t* Values;
  };

  DepthImages(int Width, int Height) : width(Width), height(Height) {
    fresh(keys, 2 * std::size_t(Width) * std::size_t(Height), std::uint64_t(0));
    fresh(centreKeys, 2 * std::size_t(Width + 2 * Border) * std::size_t(Height + 2 * Border),
          std::uint64_t(0));
    fresh(centreValues, centreKeys.size(), UnknownValue);
  }

  // Every key 0 and every value unknown again, as when made.
  void Clear() noexcept {
    std::fill(keys.begin(), keys.end(), 0);
    std::fill(centreKeys.begin(), centreKeys.end(), 0);
    std::fill(centreValues.begin(), centreValues.end(), UnknownValue);
  }

  int Width() const noexcept { return width; }
  int Height() const noexcept { return height; }
  std::uint64_t* Row(int Eye, int Y) noexcept { return keys.data() + rowStart(Eye, Y); }
  // Dots keep only their centre's key, in a picture with a border of Border pixels all round:
  // the key a dot gives a pixel is the largest of the centre keys on the dot's shape around it,
  // since the largest of largest keys is the largest. Centres(Eye, Y).Keys[X + Border] is the
  // centre key at (X, Y), for X and Y from -Border to Width or Height + Border - 1.
  CentreRow Centres(int Eye, int Y) noexcept {
    return {centreKeys.data() + centreStart(Eye, Y), centreValues.data() + centreStart(Eye, Y)};
  }
  // A row of centres emptied: keys 0, values unknown.
  void ClearCentres(CentreRow Row) const noexcept {
    std::fill_n(Row.Keys, width + 2 * Border, 0);
    std::fill_n(Row.Values, width + 2 * Border, UnknownValue);
  }

  // Rows of centres that a thread reuses as it goes down its share of the picture, in place of
  // the whole pictures' rows, so that a draw's dots stay within the processor's cache: RingRows
  // for each eye and each of Parts threads, all empty when made and left so after use.
  static constexpr int RingRows = 17;
  void MakeRings(int Parts) {
    const std::size_t size = std::size_t(Parts) * 2 * RingRows * std::size_t(width + 2 * Border);
    if (ringKeys.size() < size) {
      ringKeys.assign(size, 0);
      ringValues.assign(size, UnknownValue);
    }
  }
  // The ring row that centre row Y (from -Border) of Eye's picture takes in thread Part's rings.
  CentreRow RingRow(int Part, int Eye, int Y) noexcept {
    const std::size_t row = std::size_t((Part * 2 + Eye) * RingRows + (Y + Border) % RingRows);
    const std::size_t at = row * std::size_t(width + 2 * Border);
    return {ringKeys.data() + at, ringValues.data() + at};
  }

  // The key of record Record (counted over both point sets) at distance Depth from the eyes.
  static std::uint64_t Key(float Depth, std::uint32_t Record) noexcept {
    // The float's bits, flipped so that they order as the values do, then inverted: nearer is larger.
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(Depth);
    const std::uint32_t ordered = bits ^ (std::uint32_t(std::int32_t(bits) >> 31) | 0x80000000u);
    return (std::uint64_t(~ordered) << 32) | Record;
  }
  // The record of a key that is not 0.
  static std::uint32_t Record(std::uint64_t Key) noexcept { return std::uint32_t(Key); }

  template <bool Shared> class Brush;
  template <bool Shared> Brush<Shared> Draw() noexcept;

private:
  // Count values in huge pages where the system has them: dots land all over these pictures, and
  // with small pages nearly every one would miss the processor's page table cache.
  template <typename T> static void fresh(std::vector<T>& Values, std::size_t Count, T Fill) {
    Values.reserve(Count);
    AdviseHugePages(Values.data(), Count * sizeof(T));
    Values.assign(Count, Fill);
  }
  std::size_t centreStart(int Eye, int Y) const noexcept {
    return (std::size_t(Eye) * std::size_t(height + 2 * Border) + std::size_t(Y + Border)) *
           std::size_t(width + 2 * Border);
  }
  std::size_t rowStart(int Eye, int Y) const noexcept {
    return (std::size_t(Eye) * std::size_t(height) + std::size_t(Y)) * std::size_t(width);
  }

  int width;
  int height;
  std::vector<std::uint64_t> keys;       // of lines' pixels: the red eye's rows, then the cyan eye's
  std::vector<std::uint64_t> centreKeys; // of dots, both eyes' in the same order
  std::vector<std::uint32_t> centreValues;
  std::vector<std::uint64_t> ringKeys;
  std::vector<std::uint32_t> ringValues;
};

// What the drawing loops write through, by value so its fields stay in registers. Shared: other
// threads draw into the same pictures at the same time.
template <bool Shared> class DepthImages::Brush {
public:
  Brush(std::uint64_t* Keys, std::uint64_t* CentreKeys, std::uint32_t* CentreValues, int Width,
        int Height) noexcept
      : keys(Keys), centreKeys(CentreKeys), centreValues(CentreValues),
        eyeSize(std::ptrdiff_t(Width) * Height),
        centreSize(std::ptrdiff_t(Width + 2 * Border) * (Height + 2 * Border)), width(Width), height(Height) {
  }

  // A dot around (X, Y) in Eye's picture, kept as its centre, without its value: where it wins,
  // the value beside it becomes unknown (no band draw runs beside this one, so no kept value can
  // follow it).
  void Dot(int Eye, int X, int Y, std::uint64_t Key) const noexcept {
    if (!holds(X, Y))
      return;
    const std::ptrdiff_t at = centreAt(Eye, X, Y);
    if constexpr (Shared) {
      if (raise(centreKeys + at, Key))
        std::atomic_ref<std::uint32_t>(centreValues[at]).store(UnknownValue, std::memory_order_relaxed);
    } else {
      centreValues[at] |= std::uint32_t(0) - std::uint32_t(raise(centreKeys + at, Key));
    }
  }
  // Keeps Key and Value at a centre where Key wins. For centres no other thread draws into.
  static void DotWithValueAt(std::uint64_t* Key, std::uint32_t* Value, std::uint64_t New,
                             std::uint32_t NewValue) noexcept {
    const std::uint64_t old = *Key;
    const std::uint64_t wins = std::uint64_t(0) - std::uint64_t(New > old); // all ones or none
    *Key = old ^ ((old ^ New) & wins);
    *Value = *Value ^ ((*Value ^ NewValue) & std::uint32_t(wins));
  }

  void Pixel(int Eye, int X, int Y, std::uint64_t Key) const noexcept {
    if (unsigned(X) < unsigned(width) && unsigned(Y) < unsigned(height))
      raise(keys + Eye * eyeSize + std::ptrdiff_t(Y) * width + X, Key);
  }

  // The line from (X0, Y0) up to, not including, (X1, Y1), by the rules of TraceClippedLine.
  void Line(int Eye, std::int64_t X0, std::int64_t Y0, std::int64_t X1, std::int64_t Y1,
            std::uint64_t Key) const noexcept {
    std::uint64_t* const eye = keys + Eye * eyeSize;
    TraceClippedLine(width, height, width, X0, Y0, X1, Y1,
                     [eye, Key](std::ptrdiff_t P) { raise(eye + P, Key); });
  }

private:
  // Whether Key won.
  static bool raise(std::uint64_t* At, std::uint64_t Key) noexcept {
    if constexpr (Shared) {
      std::atomic_ref<std::uint64_t> at(*At);
      std::uint64_t old = at.load(std::memory_order_relaxed);
      while (Key > old)
        if (at.compare_exchange_weak(old, Key, std::memory_order_relaxed))
          return true;
      return false;
    } else {
      const bool wins = Key > *At;
      *At = wins ? Key : *At; // a store either way: no branch to mispredict
      return wins;
    }
  }

  bool holds(int X, int Y) const noexcept {
    return unsigned(X + Border) < unsigned(width + 2 * Border) &&
           unsigned(Y + Border) < unsigned(height + 2 * Border);
  }
  std::ptrdiff_t centreAt(int Eye, int X, int Y) const noexcept {
    return Eye * centreSize + std::ptrdiff_t(Y + Border) * (width + 2 * Border) + (X + Border);
  }

  std::uint64_t* keys;
  std::uint64_t* centreKeys;
  std::uint32_t* centreValues;
  std::ptrdiff_t eyeSize;
  std::ptrdiff_t centreSize;
  int width;
  int height;
};

template <bool Shared> inline DepthImages::Brush<Shared> DepthImages::Draw() noexcept {
  return Brush<Shared>(keys.data(), centreKeys.data(), centreValues.data(), width, height);
}

} // namespace stelvane
