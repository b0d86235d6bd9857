#pragma once

#include "scene/DepthImages.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace stelvane {

// One dot of a colour draw, waiting to be drawn in its band: its depth key, its paint value, and
// where its two pluses centre (its row within the band, its columns in each eye from just
// outside the picture's border), in 16 bytes.
struct Splat {
  std::uint64_t Key;
  std::uint32_t Value;
  std::uint32_t Place;

  static constexpr int ColumnBits = 14;
  static constexpr std::uint32_t ColumnMask = (1u << ColumnBits) - 1;
  // The columns a splat can hold: from -Border - 1 (just outside) on.
  static constexpr int Columns = 1 << ColumnBits;

  int RowInBand() const noexcept { return int(Place >> (2 * ColumnBits)); }
  int RedColumn() const noexcept { return int(Place >> ColumnBits & ColumnMask) - DepthImages::Border - 1; }
  int CyanColumn() const noexcept { return int(Place & ColumnMask) - DepthImages::Border - 1; }
};

// The dots of one thread's part of a colour draw, sorted into bands of BandRows picture rows by
// the row they centre on. Dots land all over a picture whose depth keys far exceed the
// processor's caches; drawn band by band, each band's keys stay in cache while its dots go in.
// A band gathers a cache line of dots at a time and writes it past the caches, so that the
// bins neither read memory for what they overwrite nor push the depth keys out of the cache.
class SplatBins {
public:
  static constexpr int BandRows = 8;
  // The widest picture whose dots fit a splat.
  static constexpr int MaxWidth = Splat::Columns - 2 * DepthImages::Border - 2;

  void Reset(int PictureHeight) {
    bands.resize(std::size_t(PictureHeight + 2 * DepthImages::Border + BandRows - 1) / BandRows);
    Clear();
  }
  void Clear() noexcept {
    for (Bin& b : bands)
      b.Lines = b.Splats = b.Waiting = 0;
    count = 0;
  }
  // The first centre row (from -Border) of band B.
  static int BandTop(std::size_t B) noexcept { return int(B) * BandRows - DepthImages::Border; }
  // A dot centred on Row, which lies within the depth pictures' border around the picture, and
  // on columns from -Border - 1 to MaxWidth + Border. The caller counts what it pushed with
  // Counted, and seals the bins before their bands are read.
  void Push(std::uint64_t Key, std::uint32_t Value, int Row, int RedColumn, int CyanColumn) {
    const auto at = unsigned(Row + DepthImages::Border);
    constexpr unsigned Off = DepthImages::Border + 1;
    Bin& b = bands[at / unsigned(BandRows)];
    const std::uint32_t place = at % unsigned(BandRows) << (2 * Splat::ColumnBits) |
                                (unsigned(RedColumn) + Off) << Splat::ColumnBits |
                                (unsigned(CyanColumn) + Off);
#if defined(__SSE2__)
    // One store of all 16 bytes, which the line's streaming load can take straight from the store
    // (two 8-byte stores make it wait for both to reach the cache).
    _mm_store_si128(reinterpret_cast<__m128i*>(&b.Staged.S[b.Waiting]),
                    _mm_set_epi64x(std::int64_t(std::uint64_t(place) << 32 | Value), std::int64_t(Key)));
#else
    b.Staged.S[b.Waiting] = Splat{Key, Value, place};
#endif
    if (++b.Waiting == Line::Count)
      b.Flush();
  }
  // Puts the dots still gathering into their bands, and makes every write seen by other threads.
  void Seal() noexcept;
  // Adds Pushed dots to the count; the count now.
  std::size_t Counted(std::size_t Pushed) noexcept { return count += Pushed; }
  std::size_t Count() const noexcept { return count; }
  std::size_t Bands() const noexcept { return bands.size(); }
  // Band B's dots, once sealed.
  std::span<const Splat> Band(std::size_t B) const noexcept {
    const auto& b = bands[B];
    return {b.Lines > 0 ? b.Store[0].S : nullptr, b.Splats};
  }

private:
  struct alignas(64) Line {
    static constexpr unsigned Count = 4;
    Splat S[Count];
  };
  struct Bin {
    Line Staged;
    std::unique_ptr<Line[]> Store;
    std::size_t Lines = 0;    // held in Store
    std::size_t Capacity = 0; // of Store
    std::size_t Splats = 0;   // in the lines held
    unsigned Waiting = 0;     // in Staged
    void Flush() noexcept;
    void Grow();
  };

  static_assert(sizeof(Splat) == 16 && sizeof(Line) == 64);

  std::vector<Bin> bands;
  std::size_t count = 0;
};

inline void SplatBins::Bin::Flush() noexcept {
  if (Lines == Capacity) [[unlikely]]
    Grow(); // out of memory here ends the draw's thread, as a vector's push_back in it would
  Line& to = Store[Lines++];
#if defined(__SSE2__)
  for (unsigned k = 0; k < Line::Count; ++k)
    _mm_stream_si128(reinterpret_cast<__m128i*>(&to.S[k]),
                     _mm_load_si128(reinterpret_cast<const __m128i*>(&Staged.S[k])));
#else
  to = Staged;
#endif
  Splats += Line::Count;
  Waiting = 0;
}

} // namespace stelvane
