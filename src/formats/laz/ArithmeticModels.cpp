#include "formats/laz/ArithmeticModels.h"

#include <cassert>

namespace stelvane {

namespace {

constexpr std::uint32_t bitMostCount = 1u << TBitModel::LengthShift;
constexpr std::uint32_t symbolMostCount = 1u << TSymbolModel::LengthShift;

} // namespace

void TBitModel::Reset() noexcept {
  Bit0Count = 1;
  BitCount = 2;
  Bit0Probability = 1u << (LengthShift - 1);
  UpdateCycle = BitsUntilUpdate = 4;
}

void TBitModel::Update() noexcept {
  if ((BitCount += UpdateCycle) > bitMostCount) {
    BitCount = (BitCount + 1) >> 1;
    Bit0Count = (Bit0Count + 1) >> 1;
    if (Bit0Count == BitCount)
      ++BitCount;
  }
  const std::uint32_t scale = 0x80000000u / BitCount;
  Bit0Probability = (Bit0Count * scale) >> (31 - LengthShift);
  UpdateCycle = (5 * UpdateCycle) >> 2;
  if (UpdateCycle > 64)
    UpdateCycle = 64;
  BitsUntilUpdate = UpdateCycle;
}

TSymbolModel::TSymbolModel(std::uint32_t Count) : Symbols(Count), LastSymbol(Count - 1) {
  assert(Count >= 2 && Count <= MostSymbols);
  // A table four times as fine as the alphabet: most lookups land on their symbol at once, and
  // the search that would otherwise follow, with its unpredictable branches, is rare.
  std::uint32_t tableBits = 2;
  while ((1u << tableBits) < 4 * Symbols)
    ++tableBits;
  TableSize = 1u << tableBits;
  TableShift = LengthShift - tableBits;
  // A value just below the interval's end can scale to a little over 2^15 (up to 2^15 + 63, as
  // the interval is at least 2^24 long): the entries past the end all give the last symbol.
  tableEnd = TableSize + (64u >> TableShift) + 1;
  DecoderTable = std::make_unique<std::uint32_t[]>(tableEnd + 1);
  Distribution = std::make_unique<std::uint32_t[]>(Symbols);
  SymbolCount = std::make_unique<std::uint32_t[]>(Symbols);
}

void TSymbolModel::Reset() noexcept {
  TotalCount = 0;
  UpdateCycle = Symbols;
  for (std::uint32_t k = 0; k < Symbols; ++k)
    SymbolCount[k] = 1;
  Update();
  SymbolsUntilUpdate = UpdateCycle = (Symbols + 6) >> 1;
}

void TSymbolModel::Update() noexcept {
  if ((TotalCount += UpdateCycle) > symbolMostCount) {
    TotalCount = 0;
    for (std::uint32_t n = 0; n < Symbols; ++n)
      TotalCount += (SymbolCount[n] = (SymbolCount[n] + 1) >> 1);
  }
  const std::uint32_t scale = 0x80000000u / TotalCount;
  std::uint32_t sum = 0;
  std::uint32_t s = 0;
  for (std::uint32_t k = 0; k < Symbols; ++k) {
    Distribution[k] = (scale * sum) >> (31 - LengthShift);
    sum += SymbolCount[k];
    const std::uint32_t w = Distribution[k] >> TableShift;
    while (s < w)
      DecoderTable[++s] = k - 1;
  }
  DecoderTable[0] = 0;
  while (s < tableEnd)
    DecoderTable[++s] = Symbols - 1;
  UpdateCycle = (5 * UpdateCycle) >> 2;
  const std::uint32_t mostCycle = (Symbols + 6) << 3;
  if (UpdateCycle > mostCycle)
    UpdateCycle = mostCycle;
  SymbolsUntilUpdate = UpdateCycle;
}

} // namespace stelvane
