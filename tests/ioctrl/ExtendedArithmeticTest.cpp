#include "ioctrl/ExtendedArithmetic.h"

#include "common/Errors.h"

#include <cfloat>
#include <cmath>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

TEST(ExtendedArithmeticTest, StoreRoundsToNearestDoubleAndOverflowsPastTheLargest) {
  const long double Bound = std::ldexp(1.0L, 1024) - std::ldexp(1.0L, 970);
  EXPECT_EQ(storeDouble(std::nextafter(Bound, 0.0L)), DBL_MAX);
  EXPECT_EQ(storeDouble(-std::nextafter(Bound, 0.0L)), -DBL_MAX);
  EXPECT_THROW(storeDouble(Bound), EOverflow);
  EXPECT_THROW(storeDouble(-Bound), EOverflow);
  EXPECT_THROW(storeDouble(LDBL_MAX), EOverflow);
  EXPECT_THROW(storeDouble(INFINITY), EOverflow);
  EXPECT_EQ(storeDouble(std::ldexp(1.0L, -16000)), 0.0);     // underflow is quiet
  EXPECT_EQ(storeDouble(1.0L + std::ldexp(1.0L, -53)), 1.0); // tie goes to even
  EXPECT_EQ(storeDouble(1.0L + 3 * std::ldexp(1.0L, -53)), 1.0 + std::ldexp(1.0, -51));
}

TEST(ExtendedArithmeticTest, RoundingToIntegersGoesToEvenOnTies) {
  EXPECT_EQ(roundToInt64(2.5L), 2);
  EXPECT_EQ(roundToInt64(3.5L), 4);
  EXPECT_EQ(roundToInt64(-2.5L), -2);
  EXPECT_EQ(roundToInt64(-3.5L), -4);
  EXPECT_EQ(roundToInt64(std::nextafter(2.5L, 3.0L)), 3);
  EXPECT_EQ(roundToInt64(9223372036854775807.0L), INT64_MAX);
  EXPECT_EQ(roundToInt64(-9223372036854775808.0L), INT64_MIN);
  EXPECT_THROW(roundToInt64(9223372036854775807.5L), EInvalidOp);
  EXPECT_THROW(roundToInt64(NAN), EInvalidOp);
  EXPECT_EQ(truncToInt64(-2.9L), -2);
  EXPECT_THROW(truncToInt64(1e19L), EInvalidOp);
}

TEST(ExtendedArithmeticTest, PowersOverflowOnlyBeyondTheExtendedRange) {
  EXPECT_EQ(power(10, 0), 1.0L);
  EXPECT_NEAR(double(power(10, 4932) / 1e4932L), 1.0, 1e-15);
  EXPECT_THROW(power(10, 4933), EOverflow);
  EXPECT_EQ(power(10, -5000), 0.0L);
  EXPECT_EQ(logBase(1000, 1000), 1.0L);
  EXPECT_NEAR(double(logBase(1e6L, 1000)), 2.0, 1e-15);
}

} // namespace
} // namespace stelvane
