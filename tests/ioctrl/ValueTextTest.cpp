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
      // x * 10^d is formed in extended precision; in double both products would be exact ties.
      {0.015, dtNumber, 2, "", "0.01"},
      {0.025, dtNumber, 2, "", "0.03"},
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

TEST(ValueToStrTest, RefusesAFormatOutsideTheEnumeration) {
  EXPECT_THROW(ValueToStr(TIODataType(10), 2, "", 1), std::invalid_argument);
}

TEST(ValueToStrTest, LeavesTheCallersUnitTextAlone) {
  const std::string Unit = " V";
  EXPECT_EQ(ValueToStr(dtUnitPrefix, 1, Unit, 1500), "1.5 kV");
  EXPECT_EQ(Unit, " V");
}

struct ReadCase {
  std::string text;
  bool ok;
  double value; // expected when ok
};

// A value read from a text must be within a couple of units in the last place of the expected one.
void expectReads(const std::vector<ReadCase>& Cases) {
  for (const ReadCase& C : Cases) {
    double Value = -12345;
    ASSERT_EQ(StrToValue(C.text, Value), C.ok) << '"' << C.text << '"';
    if (C.ok) {
      EXPECT_NEAR(Value, C.value, std::abs(C.value) * 5e-16) << '"' << C.text << '"';
    }
  }
}

double hours(double H) {
  return H / 24;
}

TEST(StrToValueTest, WorkedExamples) {
  expectReads({
      {"12.5", true, 12.5},
      {"-3.75", true, -3.75},
      {"007", true, 7},
      {"1.5e3", true, 1500},
      {"2.5E-3", true, 0.0025},
      {"1e+2", true, 100},
      {"-0.5e1", true, -5},
      {"12.5%", true, 0.125},
      {"1e5%", true, 1000},
      {"45" DEG, true, Pi / 4},
      {"12.5" DEG, true, 12.5 * Radian},
      {"-45" DEG, true, -45 * Radian},
      {"12" DEG "30'", true, 12.5 * Radian},
      {"12" DEG "30.5'", true, (12 + 30.5 / 60) * Radian},
      {"12" DEG ".5'", true, (12 + 0.5 / 60) * Radian},
      {"45" DEG "30'45\"", true, 45.5125 * Radian},
      {"45" DEG "30'45.25\"", true, (45 + 30.0 / 60 + 45.25 / 3600) * Radian},
      {"1" DEG "75'", true, 2.25 * Radian},
      {"1:30", true, hours(1.5)},
      {"-1:30", true, hours(-1.5)},
      {"1:30.5", true, hours(1 + 30.5 / 60)},
      {"1:30:15", true, hours(1 + 30.0 / 60 + 15.0 / 3600)},
      {"1:30:15.5", true, hours(1 + 30.0 / 60 + 15.5 / 3600)},
      {"0:90", true, hours(1.5)},
      {"1:", true, hours(1)},
      {"+5", false, 0},
      {"12x", false, 0},
      {"1,5", false, 0},
      {"1.2.3", false, 0},
      {"1e", false, 0},
      {"1e-", false, 0},
      {"1e5.5", false, 0},
      {"1ee5", false, 0},
      {"50%5", false, 0},
      {"1.5k", false, 0},
      {"12" DEG "30", false, 0},
      {"12.5" DEG "30'", false, 0},
      {"30'", false, 0},
      {"12" DEG DEG "30'", false, 0},
      {"45" DEG "30:00", false, 0},
      {"1:2:3:4", false, 0},
      {"1.5:30", false, 0},
      {"1:30.5.5", false, 0},
  });
}

TEST(StrToValueTest, DegenerateTextsReadAsZero) {
  expectReads({
      {"", true, 0},
      {"-", true, 0},
      {".", true, 0},
      {"%", true, 0},
      {"e5", true, 0},
      {DEG, true, 0},
      {"::", true, 0},
      {":", true, 0},
      {"-0", true, 0},
  });
  double Value = 1;
  ASSERT_TRUE(StrToValue("-", Value));
  EXPECT_EQ(Value, 0);
}

TEST(StrToValueTest, AngleMarksAndFields) {
  expectReads({
      {"12" DEG "00", true, 12 * Radian},
      {"12" DEG "30'00", true, 12.5 * Radian},
      {"12" DEG "30'0.0", true, 12.5 * Radian},
      {"12" DEG "30'5", false, 0},
      {"12.5" DEG "30'", false, 0},
      {"12" DEG "30.5'10\"", false, 0},
      {"45" DEG "30\"", false, 0},
      {"45" DEG "30'45\"1", false, 0},
      {"45" DEG "30'45\"\"", false, 0},
      {"45" DEG "30''", false, 0},
      {"45'" DEG, false, 0},
      {"-45" DEG "30'", true, -45.5 * Radian},
      {"-0" DEG "00'01.0\"", true, -(1.0 / 3600) * Radian},
      {"0" DEG "90'", true, 1.5 * Radian},
      {"1440" DEG, true, 8 * Pi},
      {"1:30" DEG, false, 0},
      {"45 " DEG, false, 0},
      {"45" DEG "-30'", false, 0},
      {"4e5" DEG, false, 0},
  });
}

TEST(StrToValueTest, TimeFields) {
  expectReads({
      {"25:00:09", true, (25 * 3600 + 9) / 86400.0},
      {"0:01:00.00", true, 60 / 86400.0},
      {"1:02:", true, hours(1 + 2.0 / 60)},
      {":30", true, hours(0.5)},
      {"1:3.5:0", false, 0},
      {"1:30%", false, 0},
      {"1:30e1", false, 0},
      {"1:-30", false, 0},
      {"-1:02:03", true, -3723.0 / 86400},
  });
}

TEST(StrToValueTest, ExponentAndPercent) {
  expectReads({
      {"1e-+5", true, 1e-5},  {"1e+-5", false, 0},
      {"1e--5", false, 0},    {"1e+", false, 0},
      {"1e-+", false, 0},     {"2e%", true, 0.02},
      {"2e-%", true, 0.02},   {"1.5e-3%", true, 1.5e-5},
      {"--5", false, 0},      {"5-", false, 0},
      {"1e2e", false, 0},     {"1.50", true, 1.5}, // a text of hours reads as the plain number
      {"5 %", false, 0},      {" 5", false, 0},
      {"%5", false, 0},       {"0x10", false, 0},
      {"1.", true, 1},        {".5", true, 0.5},
      {"1e308", true, 1e308}, {"1.7976931348623157e308", true, DBL_MAX},
  });
}

TEST(StrToValueTest, PlainNumbersReadExactly) {
  const std::pair<const char*, double> Cases[] = {
      {"12.5", 12.5},  {"0.0025", 0.0025}, {"2.5E-3", 0.0025},
      {"1.5e3", 1500}, {"1e+2", 100},      {"12.5%", 0.125},
      {"1e5%", 1000},  {"0.1", 0.1},       {"123456.789", 123456.789},
  };
  for (const auto& [Text, Expected] : Cases) {
    double Value = 0;
    ASSERT_TRUE(StrToValue(Text, Value)) << Text;
    EXPECT_EQ(Value, Expected) << Text;
  }
}

TEST(StrToValueTest, ResultsBeyondTheDoubleRangeOverflow) {
  const std::string Overflowing[] = {
      "1e400",
      "-1e400",
      "1e5000",                                   // the power itself is beyond the extended range
      "0e5000",                                   // likewise, though the number is zero
      "1" + std::string(400, '0'),                // the accumulator leaves the double range
      "1" + std::string(400, '0') + DEG,          //
      "1" + std::string(400, '0') + ":",          //
      "1e4294967297",                             // never wrapped to 32 bits (that would read 1e1)
      "1e99999999999999999999999",                //
      "1" DEG "0." + std::string(400, '0') + "'", // minutes stored as whole part x 60 x 10^400
      "1" DEG "75'1" + std::string(400, '0'),
  };
  for (const std::string& Text : Overflowing) {
    double Value = 0;
    EXPECT_THROW_MESSAGE(StrToValue(Text, Value), EOverflow, Overflow) << Text.substr(0, 30);
  }
}

TEST(StrToValueTest, LongFractionsAndExponentsReadAsTheNumberTheyWrite) {
  const std::string Zeros(5000, '0');
  expectReads({
      {"1e-400", true, 0},
      {"1e-99999999999999999999", true, 0},
      {"5e-324", true, 4.9406564584124654e-324},
      {"0.1234567890123", true, 0.1234567890123},
      {"0.00000000001", true, 1e-11},
      {"1.0000000000000000000000000000001", true, 1},
      {"0." + Zeros + "1", true, 0},
      {"0" DEG "0." + Zeros + "1'", true, 0},
      {"0" DEG + Zeros + "'", true, 0},
      {"1:00." + Zeros, true, hours(1)},
      {"12" DEG "30.0000000000000'", true, 12.5 * Radian},
      {"1:30:15.5000000000000000", true, hours(1 + 30.0 / 60 + 15.5 / 3600)},
      {"1e0000000000000000000002", true, 100},
  });
}

// One readable format for the round trip: its magnitudes, and the held value of one display unit
// at DecimalPlaces 0 (relative to the value itself when Relative is set).
struct RoundTripFormat {
  TIODataType type;
  double lowest, highest;
  double unit;
  bool relative = false;
};

// Text written with an empty unit text reads back to the value within half a display unit
// (plus a few units in the last place for the stores on both ways).
TEST(ValueTextRoundTripTest, WrittenTextsReadBackWithinTheDisplayRounding) {
  const RoundTripFormat Formats[] = {
      {dtNumber, 1e-7, 1e11, 1},
      {dtScientific, 1e-300, 1e300, 1, true},
      {dtUnitPrefix, 0.1, 99.9, 1}, // unprefixed texts only: a prefix letter is not readable
      {dtPercent, 1e-7, 1e9, 0.01},
      {dtAngleDeg, 1e-7, 1e9, Radian},
      {dtAngleMin, 1e-7, 1e7, Radian / 60},
      {dtAngleSec, 1e-7, 1e5, Radian / 3600},
      {dtTimeHr, 1e-7, 1e9, 1.0 / 24},
      {dtTimeMin, 1e-7, 1e7, 1.0 / 1440},
      {dtTimeSec, 1e-7, 1e5, 1.0 / 86400},
  };
  std::mt19937_64 Random(20261215);
  for (const RoundTripFormat& F : Formats) {
    std::uniform_real_distribution<double> Exponent(std::log10(F.lowest), std::log10(F.highest));
    std::uniform_int_distribution<int> Places(0, 6);
    for (int I = 0; I < 4000; ++I) {
      const double Value = (I % 2 ? -1 : 1) * std::pow(10.0, Exponent(Random));
      const int D = Places(Random);
      const std::string Text = ValueToStr(F.type, std::uint16_t(D), "", Value);
      double Read = 0;
      ASSERT_TRUE(StrToValue(Text, Read)) << Text;
      if (F.type == dtTimeHr)
        Read /= 24;
      const double Unit = F.unit * std::pow(10.0, -D) * (F.relative ? std::abs(Value) : 1);
      EXPECT_NEAR(Read, Value, Unit / 2 * (1 + 1e-9) + std::abs(Value) * 1e-15)
          << Text << " from " << Value << " with " << D << " places";
    }
  }
}

TEST(ValueTextRoundTripTest, TextsOnTheDisplayGridReadBackExactly) {
  for (std::int64_t N = -2000; N <= 2000; N += 7) {
    const double Value = double(N) / 8; // exact in binary and in three decimal places
    for (const auto& [Type, Places] : {std::pair{dtNumber, 3}, std::pair{dtScientific, 6}}) {
      double Read = 0;
      const std::string Text = ValueToStr(Type, std::uint16_t(Places), "", Value);
      ASSERT_TRUE(StrToValue(Text, Read)) << Text;
      EXPECT_EQ(Read, Value) << Text;
    }
  }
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
