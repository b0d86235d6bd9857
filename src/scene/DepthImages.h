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

  // What a dot leaves at its centre pixel: its key, and beside it what its point needs to be
  // painted where the drawing kept that (else UnknownValue). One slot a pixel, so that a dot's
  // write touches one cache line.
  struct alignas(16) Centre {
    std::uint64_t Key;
    std::uint32_t Value;
    std::uint32_t Unused;
  };
  static constexpr std::uint32_t UnknownValue = 0xFFFFFFFFu;
  static constexpr Centre NoCentre{0, UnknownValue, 0};

  DepthImages(int Width, int Height) : width(Width), height(Height) {
    fresh(keys, 2 * std::size_t(Width) * std::size_t(Height), std::uint64_t(0));
    fresh(centres, 2 * std::size_t(Width + 2 * Border) * std::size_t(Height + 2 * Border), NoCentre);
  }

  // Every key 0 and every value unknown again, as when made.
  void Clear() noexcept {
    std::fill(keys.begin(), keys.end(), 0);
    std::fill(centres.begin(), centres.end(), NoCentre);
  }

  int Width() const noexcept { return width; }
  int Height() const noexcept { return height; }
  std::uint64_t* Row(int Eye, int Y) noexcept { return keys.data() + rowStart(Eye, Y); }
  // Dots keep only their centre's key, in a picture with a border of Border pixels all round:
  // the key a dot gives a pixel is the largest of the centre keys on the dot's shape around it,
  // since the largest of largest keys is the largest. CentreRow(Eye, Y)[X + Border] is the
  // centre at (X, Y), for X and Y from -Border to Width or Height + Border - 1.
  Centre* CentreRow(int Eye, int Y) noexcept { return centres.data() + centreStart(Eye, Y); }

  // Rows of centres that a thread reuses as it goes down its share of the picture, in place of
  // the whole pictures' rows, so that a draw's dots stay within the processor's cache: RingRows
  // for each eye and each of Parts threads, all NoCentre when made and left so after use.
  static constexpr int RingRows = 17;
  void MakeRings(int Parts) {
    const std::size_t size = std::size_t(Parts) * 2 * RingRows * std::size_t(width + 2 * Border);
    if (rings.size() < size)
      rings.assign(size, NoCentre);
  }
  // The ring row that centre row Y (from -Border) of Eye's picture takes in thread Part's rings.
  Centre* RingRow(int Part, int Eye, int Y) noexcept {
    const std::size_t row = std::size_t((Part * 2 + Eye) * RingRows + (Y + Border) % RingRows);
    return rings.data() + row * std::size_t(width + 2 * Border);
  }

  // The key of record Record (counted over both point sets) at distance Depth from the eyes.
  static std::uint64_t Key(float Depth, std::uint32_t Record) noexcept {
    // The float's bits, flipped so that they order as the values do, then inverted: nearer is larger.
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(Depth);
    const std::uint32_t ordered = bits & 0x80000000u ? ~bits : bits | 0x80000000u;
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
  std::vector<std::uint64_t> keys; // of lines' pixels: the red eye's rows, then the cyan eye's
  std::vector<Centre> centres;     // of dots, both eyes' in the same order
  std::vector<Centre> rings;
};

// What the drawing loops write through, by value so its fields stay in registers. Shared: other
// threads draw into the same pictures at the same time.
template <bool Shared> class DepthImages::Brush {
public:
  Brush(std::uint64_t* Keys, Centre* Centres, int Width, int Height) noexcept
      : keys(Keys), centres(Centres), eyeSize(std::ptrdiff_t(Width) * Height),
        centreSize(std::ptrdiff_t(Width + 2 * Border) * (Height + 2 * Border)), width(Width), height(Height) {}

  // A dot around (X, Y) in Eye's picture, kept as its centre, without its value: where it wins,
  // the value beside it becomes unknown (no band draw runs beside this one, so no kept value can
  // follow it).
  void Dot(int Eye, int X, int Y, std::uint64_t Key) const noexcept {
    if (!holds(X, Y))
      return;
    Centre& at = centres[centreAt(Eye, X, Y)];
    if constexpr (Shared) {
      if (raise(&at.Key, Key))
        std::atomic_ref<std::uint32_t>(at.Value).store(UnknownValue, std::memory_order_relaxed);
    } else {
      const std::uint32_t wins = std::uint32_t(0) - std::uint32_t(Key > at.Key);
      at.Key = Key > at.Key ? Key : at.Key;
      at.Value |= wins;
    }
  }
  // Dot, keeping Value beside the key where it wins. For a brush no other thread shares.
  void DotWithValue(int Eye, int X, int Y, std::uint64_t Key, std::uint32_t Value) const noexcept {
    static_assert(!Shared, "a key and its value cannot change together atomically");
    if (holds(X, Y))
      DotWithValueAt(centres + centreAt(Eye, X, Y), Key, Value);
  }
  // The same at a centre known to lie in the picture.
  static void DotWithValueAt(Centre* At, std::uint64_t Key, std::uint32_t Value) noexcept {
    const std::uint64_t old = At->Key;
    const std::uint64_t wins = std::uint64_t(0) - std::uint64_t(Key > old); // all ones or none
    At->Key = old ^ ((old ^ Key) & wins);
    At->Value = At->Value ^ ((At->Value ^ Value) & std::uint32_t(wins));
  }
  // Eye's centre row Y (from -Border), its first slot the one at column -Border.
  Centre* CentreRow(int Eye, int Y) const noexcept { return centres + centreAt(Eye, -Border, Y); }
  std::ptrdiff_t CentreStride() const noexcept { return width + 2 * Border; }
  int Width() const noexcept { return width; }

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
  Centre* centres;
  std::ptrdiff_t eyeSize;
  std::ptrdiff_t centreSize;
  int width;
  int height;
};

template <bool Shared> inline DepthImages::Brush<Shared> DepthImages::Draw() noexcept {
  return Brush<Shared>(keys.data(), centres.data(), width, height);
}

} // namespace stelvane
