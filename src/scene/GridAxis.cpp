#include "scene/GridAxis.h"

#include <cmath>

namespace stelvane {

TGridAxis::TGridAxis(double Scale, double Offset) : scale(Scale), offset(Offset) {
  // The usual scales are 10^-k: then one correctly rounded division of exact numbers gives the
  // double nearest the decimal the writer meant, the same a text file of it gives.
  double power = 1;
  for (int digits = 0; digits <= 15; ++digits, power *= 10) {
    if (Scale != 1 / power)
      continue;
    const double units = Offset * power;
    if (std::fabs(units) < 0x1p52 && units == std::nearbyint(units) && units / power == Offset) {
      decimal = true;
      divisor = power;
      offsetUnits = static_cast<std::int64_t>(units);
    }
    break;
  }
}

} // namespace stelvane
