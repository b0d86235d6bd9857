#pragma once

#include <cstdint>

namespace stelvane {

// How a coordinate stored as a whole number of grid steps becomes a value: Value x scale +
// offset, the rule of LAS records.
class TGridAxis {
public:
  TGridAxis(double Scale, double Offset);

  double operator()(std::int32_t Value) const noexcept {
    if (decimal)
      return static_cast<double>(Value + offsetUnits) / divisor;
    return static_cast<double>(Value * scale + offset);
  }

private:
  long double scale;
  long double offset;
  bool decimal = false;
  double divisor = 1;
  std::int64_t offsetUnits = 0;
};

} // namespace stelvane
