#pragma once

#include "scene/DepthImages.h"

#include <cstddef>
#include <cstdint>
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
    for (std::vector<Splat>& b : bands)
      b.clear();
    count = 0;
  }
  // The first centre row (from -Border) of band B.
  static int BandTop(std::size_t B) noexcept { return int(B) * BandRows - DepthImages::Border; }
  // A dot centred on Row, which lies within the depth pictures' border around the picture, and
  // on columns from -Border - 1 to MaxWidth + Border. The caller counts what it pushed with
  // Counted.
  void Push(std::uint64_t Key, std::uint32_t Value, int Row, int RedColumn, int CyanColumn) {
    const auto band = unsigned(Row + DepthImages::Border) / unsigned(BandRows);
    const auto inBand = unsigned(Row + DepthImages::Border) % unsigned(BandRows);
    constexpr unsigned Off = DepthImages::Border + 1;
    bands[band].push_back(Splat{Key, Value,
                                inBand << (2 * Splat::ColumnBits) | (unsigned(RedColumn) + Off) << Splat::ColumnBits |
                                    (unsigned(CyanColumn) + Off)});
  }
  // Adds Pushed dots to the count; the count now.
  std::size_t Counted(std::size_t Pushed) noexcept { return count += Pushed; }
  std::size_t Count() const noexcept { return count; }
  std::size_t Bands() const noexcept { return bands.size(); }
  const std::vector<Splat>& Band(std::size_t B) const noexcept { return bands[B]; }

private:
  std::vector<std::vector<Splat>> bands;
  std::size_t count = 0;
};

} // namespace stelvane
