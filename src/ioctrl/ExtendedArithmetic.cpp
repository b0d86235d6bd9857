#include "ioctrl/ExtendedArithmetic.h"

#include "common/Errors.h"

#include <cmath>

namespace stelvane {

namespace {

// 2^63 is exact in extended precision; every integer below it fits an int64.
constexpr long double Int64Limit = 9223372036854775808.0L;

// Halfway between the largest double and 2^1024: from here on a value rounds to infinity.
constexpr long double DoubleOverflowBound = 0x1.fffffffffffff8p+1023L;

std::int64_t checkedInt64(long double Whole) {
  if (!(Whole >= -Int64Limit && Whole < Int64Limit))
    throw EInvalidOp();
  return static_cast<std::int64_t>(Whole);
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
  long double Whole = std::floor(X);
  const long double Rest = X - Whole; // exact for every finite extended value
  if (Rest > 0.5L || (Rest == 0.5L && std::fmod(Whole, 2.0L) != 0))
    Whole += 1;
  return checkedInt64(Whole);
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
  const long double Result = std::exp(Y * std::log(B));
  if (std::isinf(Result))
    throw EOverflow();
  return Result;
}

} // namespace stelvane
