#pragma once

#include <cstdint>

namespace stelvane {

// Extended-precision helpers shared by the value-text routines: every intermediate result is a
// long double (the 80-bit format with a 64-bit mantissa) and only stores round to double.

// Rounds an intermediate result to the double it is stored as (to nearest, ties to even);
// raises EOverflow when the result does not fit a double. Underflow passes quietly.
double storeDouble(long double X);

// Rounds to the nearest integer, ties to even (2.5 gives 2, 3.5 gives 4), independent of the
// current rounding mode; raises EInvalidOp when the result does not fit a signed 64-bit integer.
std::int64_t roundToInt64(long double X);

// Drops the fraction toward zero; raises EInvalidOp when the result does not fit an int64.
std::int64_t truncToInt64(long double X);

// The logarithm of X to base B, as the natural logarithm of X over that of B.
long double logBase(long double X, long double B);

// B^Y, as exp(Y * ln B); raises EOverflow when the power is beyond the extended range.
long double power(long double B, long double Y);

// Pi rounded to extended precision.
inline constexpr long double Pi = 3.141592653589793238462643383279502884L;

} // namespace stelvane
