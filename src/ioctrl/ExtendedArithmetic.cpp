#include "ioctrl/ExtendedArithmetic.h"

#include "common/Errors.h"

#include <cmath>

namespace stelvane {

namespace {

// 2^63 is exact in extended precision; every integer below it fits an int64.
constexpr long double Int64Limit = 9223372036854775808.0L;

// Halfway between the largest double and 2^1024: from here on a value rounds to infinity.
constexpr long double DoubleOverflowBound = 0x1.fffffffffffff8p+1023L;

std::int64_t checkedInt64(long double whole) {
  if (!(whole >= -Int64Limit && whole < Int64Limit))
    throw EInvalidOp();
  return static_cast<std::int64_t>(whole);
}

} // namespace

double storeDouble(long double X) {
  // The operands are finite, so a result that is not finite can only come from an overflow.
  if (!(std::fabs(X) < DoubleOverflowBound))
    throw EOverflow();
  return static_cast<double>(X);
}

std::int64_t roundToInt64(long double X) {
  if (!std::isfinite(X))
    throw EInvalidOp();
  long double whole = std::floor(X);
  const long double rest = X - whole; // exact for every finite extended value
  if (rest > 0.5L || (rest == 0.5L && std::fmod(whole, 2.0L) != 0))
    whole += 1;
  return checkedInt64(whole);
}

std::int64_t truncToInt64(long double X) {
  if (!std::isfinite(X))
    throw EInvalidOp();
  return checkedInt64(std::trunc(X));
}

long double logBase(long double X, long double B) {
  return std::log(X) / std::log(B);
}

long double power(long double B, long double Y) {
  const long double result = std::exp(Y * std::log(B));
  if (std::isinf(result))
    throw EOverflow();
  return result;
}

} // namespace stelvane
