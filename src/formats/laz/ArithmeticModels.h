#pragma once

#include <cstdint>
#include <memory>

namespace stelvane {

// The adaptive probability of one binary decision, refreshed every few decisions.
class TBitModel {
public:
  static constexpr unsigned LengthShift = 13; // probabilities are in 1/8192ths

  TBitModel() noexcept { Reset(); }
  void Reset() noexcept;
  void Update() noexcept;

  std::uint32_t Bit0Count;
  std::uint32_t BitCount;
  std::uint32_t Bit0Probability;
  std::uint32_t UpdateCycle;
  std::uint32_t BitsUntilUpdate;
};

// The adaptive frequencies of Symbols symbols, with a lookup table from a cumulative frequency to
// the symbols it may fall in. Frequencies and table are rebuilt every few symbols, not on every one.
class TSymbolModel {
public:
  static constexpr unsigned LengthShift = 15;        // cumulative frequencies are in 1/32768ths
  static constexpr std::uint32_t MostSymbols = 2048; // so that the lookup table stays within 2^13

  // Symbols must be 2 to MostSymbols. Reset() must come before the first decode: a decoder
  // holds hundreds of models and resets each only when it first needs it.
  explicit TSymbolModel(std::uint32_t Symbols);
  // Back to equal frequencies, as at the start of a chunk.
  void Reset() noexcept;
  void Update() noexcept;

  std::uint32_t Symbols;
  std::uint32_t LastSymbol;
  std::uint32_t TableShift = 0;
  std::uint32_t TableSize = 0;
  std::uint32_t TotalCount = 0;
  std::uint32_t UpdateCycle = 0;
  std::uint32_t SymbolsUntilUpdate = 0;
  std::unique_ptr<std::uint32_t[]> Distribution; // cumulative, scaled to 1 << LengthShift
  std::unique_ptr<std::uint32_t[]> SymbolCount;
  std::unique_ptr<std::uint32_t[]> DecoderTable; // entries 0 to tableEnd

private:
  std::uint32_t tableEnd = 0;
};

} // namespace stelvane
