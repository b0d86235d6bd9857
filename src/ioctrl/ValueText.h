#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace stelvane {

// The ten display formats of a value. Angles are held in radians, times in days and percentages
// as fractions; the format changes only the text. Other tables are indexed by the ordinal.
enum TIODataType : std::uint8_t {
  dtNumber,
  dtScientific,
  dtUnitPrefix,
  dtPercent,
  dtAngleDeg,
  dtAngleMin,
  dtAngleSec,
  dtTimeHr,
  dtTimeMin,
  dtTimeSec
};

// The constant table of SI prefixes, indexed by k from -8 to 8 for the factor 1000^k.
// Texts are Windows-1252 bytes: the micro prefix is the byte 0xB5.
class TUnitPrefixes {
public:
  static constexpr int Low = -8;
  static constexpr int High = 8;

  // Throws std::out_of_range for an index outside Low..High.
  constexpr std::string_view operator[](int K) const {
    if (K < Low || K > High)
      throw std::out_of_range("unit prefix index out of range");
    return texts[static_cast<std::size_t>(K - Low)];
  }

private:
  static constexpr std::array<std::string_view, High - Low + 1> texts = {
      "y", "z", "a", "f", "p", "n", "\xB5", "m", "", "k", "M", "G", "T", "P", "E", "Z", "Y"};
};

inline constexpr TUnitPrefixes UnitPrefixes{};

// The display text of Value in DataType with DecimalPlaces digits after the point, followed by
// UnitText (and the format's own marks). Raises EInvalidOp for a value that is not finite, for
// 19 or more places and when the rounded quantity does not fit an int64; EOverflow when the
// scaled quantity leaves the double range.
std::string ValueToStr(TIODataType DataType, std::uint16_t DecimalPlaces, std::string UnitText, double Value);

// Reads a display text back into a held value (radians, days, fractions), telling its kind by its
// marks. Returns false for a text it cannot read (Value is then meaningless); raises EOverflow when
// a stored step leaves the double range, and nothing else.
bool StrToValue(std::string Text, double& Value);

// Text with "0" put in front until it has at least MinLength characters.
std::string ZeroPad(std::string Text, std::uint16_t MinLength);

} // namespace stelvane
