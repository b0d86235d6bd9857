#include "ioctrl/ValueText.h"

#include "common/Errors.h"

#include <cfloat>
#include <cmath>
#include <numbers>
#include <random>
#include <string>

#include <gtest/gtest.h>

// Written as a macro so that a digit after it never extends the hex escape ("12" DEG "30'").
#define DEG "\xB0"

// Expects Statement to throw Type with exactly the message Message.
#define EXPECT_THROW_MESSAGE(Statement, Type, Message)                                                       \
  EXPECT_THROW(                                                                                              \
      {                                                                                                      \
        try {                                                                                                \
          Statement;                                                                                         \
        } catch (const Type& Error) {                                                                        \
          EXPECT_STREQ(Error.what(), Message);                                                               \
          throw;                                                                                             \
        }                                                                                                    \
      },                                                                                                     \
      Type)

namespace stelvane {
namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Radian = Pi / 180; // one degree in radians
constexpr const char* InvalidOp = "Invalid floating point operation";
constexpr const char* Overflow = "Floating point overflow";

struct FormatCase {
  double value;
  TIODataType type;
  std::uint16_t places;
  const char* unit;
  const char* text;
};

void expectFormats(const std::vector<FormatCase>& Cases) {
  for (const FormatCase& C : Cases)
    EXPECT_EQ(ValueToStr(C.type, C.places, C.unit, C.value), C.text)
        << "value " << C.value << ", format " << int(C.type) << ", places " << C.places;
}

TEST(ValueToStrTest, WorkedExamples) {
  expectFormats({
      {3.14159, dtNumber, 2, "", "3.14"},
      {-1234.5678, dtNumber, 3, "", "-1234.568"},
      {100, dtNumber, 0, " mm", "100 mm"},
      {2.5, dtNumber, 0, "", "2"},
      {0.125, dtNumber, 2, "", "0.12"},
      {1234.56, dtScientific, 3, "", "1.235e+3"},
      {0.000123456, dtScientific, 3, "", "1.235e-4"},
      {-1234.56, dtScientific, 2, " V", "-1.23e+3 V"},
      {1234.56, dtScientific, 0, "", "1e+3"},
      {1500, dtUnitPrefix, 2, " V", "1.50 kV"},
      {1500, dtUnitPrefix, 2, "V", "1.50kV"},
      {0.0047, dtUnitPrefix, 2, " V", "4.70 mV"},
      {0.0000022, dtUnitPrefix, 2, "", "2.20\xB5"},
      {2500000, dtUnitPrefix, 1, " Hz", "2.5 MHz"},
      {0.125, dtPercent, 1, "", "12.5%"},
      {-0.0425, dtPercent, 2, " of max", "-4.25% of max"},
      {Pi / 4, dtAngleDeg, 2, "", "45.00" DEG},
      {1, dtAngleDeg, 1, "", "57.3" DEG},
      {(12 + 30.4 / 60) * Pi / 180, dtAngleMin, 0, "", "12" DEG "30'"},
      {(12 + 30.4 / 60) * Pi / 180, dtAngleMin, 1, "", "12" DEG "30.4'"},
      {(5 + 3.0 / 60) * Pi / 180, dtAngleMin, 0, "", "5" DEG "03'"},
      {(45 + 30.0 / 60 + 45.25 / 3600) * Pi / 180, dtAngleSec, 2, "", "45" DEG "30'45.25\""},
      {(5 + 3.0 / 60 + 7.0 / 3600) * Pi / 180, dtAngleSec, 0, "", "5" DEG "03'07\""},
      {-(1.0 / 3600) * Pi / 180, dtAngleSec, 1, "", "-0" DEG "00'01.0\""},
      {1.5 / 24, dtTimeHr, 2, "", "1.50"},
      {1.5 / 24, dtTimeMin, 0, "", "1:30"},
      {(2 + 5.4 / 60) / 24, dtTimeMin, 1, "", "2:05.4"},
      {3723.0 / 86400, dtTimeSec, 0, "", "1:02:03"},
      {3723.4 / 86400, dtTimeSec, 1, "", "1:02:03.4"},
      {-3723.0 / 86400, dtTimeSec, 0, "", "-1:02:03"},
  });
}

TEST(ValueToStrTest, RoundsTheDoubleToNearestWithTiesToEven) {
  expectFormats({
      {2.5, dtNumber, 0, "", "2"},
      {3.5, dtNumber, 0, "", "4"},
      {-2.5, dtNumber, 0, "", "-2"},
      {0.125, dtNumber, 2, "", "0.12"},
      {0.375, dtNumber, 2, "", "0.38"},
      {0.0625, dtTimeHr, 0, "", "2"},
      {1.005, dtNumber, 2, "", "1.00"}, // the double lies just below 1.005
      {-0.001, dtNumber, 2, "", "-0.00"},
      {-0.0, dtNumber, 2, "", "0.00"},
      {0.05, dtNumber, 3, "", "0.050"},
  });
}

TEST(ValueToStrTest, ExponentsAndPrefixes) {
  expectFormats({
      {0, dtScientific, 3, "", "0.000"},
      {-0.0, dtScientific, 1, " V", "0.0 V"},
      {0, dtUnitPrefix, 2, " V", "0.00 V"},
      {5, dtScientific, 3, "", "5.000"},
      {1000, dtScientific, 3, "", "1.000e+3"},
      {0.001, dtScientific, 3, "", "1.000e-3"},
      {1e100, dtScientific, 2, "", "1.00e+100"},
      {1e-100, dtScientific, 2, "", "1.00e-100"},
      {DBL_MAX, dtScientific, 3, "", "1.798e+308"},
      {4.9406564584124654e-324, dtScientific, 2, "", "4.94e-324"},
      {9.9996, dtScientific, 3, "", "10.000"},
      {99.999, dtScientific, 2, "", "10.00e+1"},
      {99.999, dtUnitPrefix, 2, " V", "100.00 V"},
      {99, dtUnitPrefix, 2, " V", "99.00 V"},
      {100, dtUnitPrefix, 2, " V", "0.10 kV"},
      {0.1, dtUnitPrefix, 2, " V", "0.10 V"},
      {0.09, dtUnitPrefix, 2, " V", "90.00 mV"},
      {1e30, dtUnitPrefix, 2, " V", "1000000.00 YV"},
      {1e-30, dtUnitPrefix, 2, "", "0.00y"},
      {1500, dtUnitPrefix, 0, " ", "2 k"},
      {-1500, dtUnitPrefix, 0, "", "-2k"},
      {1e-3, dtUnitPrefix, 0, "Hz", "1mHz"},
  });
}

TEST(ValueToStrTest, SexagesimalFieldsCarryAndNeverWrap) {
  expectFormats({
      {8 * Pi, dtAngleDeg, 0, "", "1440" DEG},
      {(25 * 3600 + 9) / 86400.0, dtTimeSec, 0, "", "25:00:09"},
      {59.999 / 86400, dtTimeSec, 2, "", "0:01:00.00"},
      {59.999 / 1440, dtTimeMin, 2, "", "1:00.00"},
      {(59 + 59.96 / 60) * Radian, dtAngleMin, 1, "", "60" DEG "00.0'"},
      {(3599.6 / 3600) * Radian, dtAngleSec, 0, "", "1" DEG "00'00\""},
      {(1.0 / 60) * Radian, dtAngleSec, 3, "", "0" DEG "01'00.000\""},
      {Pi / 4, dtAngleDeg, 0, " N", "45" DEG " N"},
      {Pi / 4, dtAngleMin, 0, " N", "45" DEG "00' N"},
      {1, dtTimeHr, 0, "", "24"},
      {1.0 / 24, dtTimeSec, 2, "", "1:00:00.00"},
  });
}

TEST(ValueToStrTest, LimitsOfTheRoundedQuantity) {
  expectFormats({
      {1, dtNumber, 18, "", "1.000000000000000000"},
      {9223372036854774784.0, dtNumber, 0, "", "9223372036854774784"}, // largest double below 2^63
      {-9223372036854774784.0, dtNumber, 0, "", "-9223372036854774784"},
  });
  EXPECT_THROW_MESSAGE(ValueToStr(dtNumber, 0, "", 1e19), EInvalidOp, InvalidOp);
  EXPECT_THROW_MESSAGE(ValueToStr(dtNumber, 0, "", 9223372036854775808.0), EInvalidOp, InvalidOp);
  EXPECT_THROW_MESSAGE(ValueToStr(dtNumber, 0, "", -1e19), EInvalidOp, InvalidOp);
  EXPECT_THROW_MESSAGE(ValueToStr(dtNumber, 2, "", 1e17), EInvalidOp, InvalidOp);
  EXPECT_THROW_MESSAGE(ValueToStr(dtPercent, 0, "", 1e300), EInvalidOp, InvalidOp);
  for (double V : {0.0, 1.0, -3.5})
    EXPECT_THROW_MESSAGE(ValueToStr(dtNumber, 19, "", V), EInvalidOp, InvalidOp);
  EXPECT_THROW_MESSAGE(ValueToStr(dtTimeSec, 65535, "", 1), EInvalidOp, InvalidOp);
}

TEST(ValueToStrTest, ValuesThatAreNotFiniteAreInvalid) {
  for (TIODataType Type : {dtNumber, dtScientific, dtUnitPrefix, dtPercent, dtAngleSec, dtTimeSec})
    for (double V : {INFINITY, -INFINITY, NAN})
      EXPECT_THROW_MESSAGE(ValueToStr(Type, 2, "", V), EInvalidOp, InvalidOp);
}

TEST(ValueToStrTest, ScaledQuantityBeyondTheDoubleRangeOverflows) {
  EXPECT_THROW_MESSAGE(ValueToStr(dtPercent, 0, "", 1e307), EOverflow, Overflow);
  EXPECT_THROW_MESSAGE(ValueToStr(dtAngleDeg, 2, "", -DBL_MAX), EOverflow, Overflow);
  EXPECT_THROW_MESSAGE(ValueToStr(dtAngleSec, 0, "", 1e303), EOverflow, Overflow);
  EXPECT_THROW_MESSAGE(ValueToStr(dtTimeSec, 0, "", DBL_MAX), EOverflow, Overflow);
  // Scaling never overflows where the quantity shrinks: the mantissa is small, only its rounding fails.
  EXPECT_THROW_MESSAGE(ValueToStr(dtUnitPrefix, 0, "", DBL_MAX), EInvalidOp, InvalidOp);
}

TEST(ValueToStrTest, LeavesTheCallersUnitTextAlone) {
  const std::string Unit = " V";
  EXPECT_EQ(ValueToStr(dtUnitPrefix, 1, Unit, 1500), "1.5 kV");
  EXPECT_EQ(Unit, " V");
}

TEST(ValueTextTest, ZeroPadFillsWithLeadingZeros) {
  EXPECT_EQ(ZeroPad("5", 2), "05");
  EXPECT_EQ(ZeroPad("123", 2), "123");
  EXPECT_EQ(ZeroPad("7", 3), "007");
  EXPECT_EQ(ZeroPad("", 2), "00");
  EXPECT_EQ(ZeroPad("", 0), "");
  EXPECT_EQ(ZeroPad("-1", 4), "00-1");
}

TEST(ValueTextTest, UnitPrefixesCoverTheFactorsOfAThousand) {
  const char* const Expected[] = {"y", "z", "a", "f", "p", "n", "\xB5", "m", "",
                                  "k", "M", "G", "T", "P", "E", "Z",    "Y"};
  for (int K = -8; K <= 8; ++K)
    EXPECT_EQ(UnitPrefixes[K], Expected[K + 8]) << K;
  EXPECT_THROW(UnitPrefixes[9], std::out_of_range);
  EXPECT_THROW(UnitPrefixes[-9], std::out_of_range);
}

} // namespace
} // namespace stelvane
