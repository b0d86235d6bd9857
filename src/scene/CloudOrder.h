#pragma once

#include "scene/CloudPoints.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace stelvane {

// The drawing order of an opened cloud's units (blocks of dots, or groups of whole polylines in
// a line draw), all of them or only the blocks a view shows: position P is the unit whose rank
// is P with its bits reversed, so that the first 2^k positions take every 2^(Bits - k)-th unit
// and any prefix is spread evenly over the units. Positions whose reversed rank lies past the
// last unit take nothing.
struct CloudOrder {
  const CloudPoints* Cloud = nullptr;
  bool Lines = false;
  const std::vector<std::uint32_t>* Chosen = nullptr; // blocks in stored order; null: every unit
  std::uint64_t Units = 0;
  int Bits = 0;
  std::size_t Points = 0; // in all the units

  CloudOrder() = default;
  CloudOrder(const CloudPoints& C, bool AsLines, const std::vector<std::uint32_t>* Blocks = nullptr) noexcept
      : Cloud(&C), Lines(AsLines), Chosen(AsLines ? nullptr : Blocks) {
    const std::size_t blocks = (C.Size() + CloudPoints::BlockPoints - 1) / CloudPoints::BlockPoints;
    Units = Lines ? C.LineGroups().size() : Chosen ? Chosen->size() : blocks;
    Bits = Units > 1 ? std::bit_width(Units - 1) : 0;
    Points = C.Size();
    if (Chosen) { // every block is whole but the last
      Points = Chosen->size() * CloudPoints::BlockPoints;
      if (!Chosen->empty() && Chosen->back() + 1 == blocks)
        Points -= blocks * CloudPoints::BlockPoints - C.Size();
    }
  }

  std::uint64_t Positions() const noexcept {
    return Cloud && Units > 0 && Cloud->Size() > 0 ? std::uint64_t(1) << Bits : 0;
  }
  // The points of the unit at position P; false when it takes none. With InOrder the units are
  // taken in stored order instead, as a draw of all of them may: every unit is drawn anyway,
  // and stored order reads memory in one stream.
  bool Unit(std::uint64_t P, std::size_t& Begin, std::size_t& End, bool InOrder = false) const noexcept {
    const std::uint64_t rank = InOrder ? P : Bits == 0 ? 0 : reversed(P) >> (64 - Bits);
    if (rank >= Units)
      return false;
    const std::uint64_t unit = Chosen ? (*Chosen)[rank] : rank;
    if (Lines) {
      const std::vector<std::uint64_t>& groups = Cloud->LineGroups();
      Begin = std::size_t(groups[unit]);
      End = unit + 1 < groups.size() ? std::size_t(groups[unit + 1]) : Cloud->Size();
    } else {
      Begin = std::size_t(unit) * CloudPoints::BlockPoints;
      End = std::min(Cloud->Size(), Begin + CloudPoints::BlockPoints);
    }
    return true;
  }
  // About how many points Count positions take.
  std::size_t PointsIn(std::uint64_t Count) const noexcept {
    return Positions() == 0 ? 0 : std::size_t(static_cast<long double>(Points) * Count / Positions());
  }
  // The positions that take about Wanted points (at least one).
  std::uint64_t PositionsFor(std::size_t Wanted) const noexcept {
    if (Positions() == 0 || Wanted >= Points)
      return Positions();
    const long double n = std::ceil(static_cast<long double>(Wanted) * Positions() / Points);
    return std::clamp<std::uint64_t>(std::uint64_t(n), 1, Positions());
  }
  // The share of the units' points that positions 0 .. To - 1 take; all where there are none.
  double DrawnFraction(std::uint64_t To) const noexcept {
    if (!Cloud || Points == 0)
      return 1;
    return double(PointsIn(std::min(To, Positions()))) / double(Points);
  }

private:
  static std::uint64_t reversed(std::uint64_t V) noexcept {
    V = (V >> 1 & 0x5555555555555555u) | (V & 0x5555555555555555u) << 1;
    V = (V >> 2 & 0x3333333333333333u) | (V & 0x3333333333333333u) << 2;
    V = (V >> 4 & 0x0F0F0F0F0F0F0F0Fu) | (V & 0x0F0F0F0F0F0F0F0Fu) << 4;
    return __builtin_bswap64(V);
  }
};

} // namespace stelvane
