#include "ioctrl/EditText.h"

#include <gtest/gtest.h>
#include <limits>
#include <numbers>

using namespace stelvane;

namespace {

double Degrees(double D) {
  return D * std::numbers::pi / 180;
}
double Hours(double H) {
  return H / 24;
}

struct ValueCase {
  TIODataType Format;
  std::uint16_t Places;
  double Value;
  const char* EditText;
};

TEST(EditText, OfAValueHasDotsForMarksAndNoClosingMark) {
  const ValueCase Cases[] = {
      {dtNumber, 2, 3.14159, "3.14"},
      {dtScientific, 3, 1235, "1.235e+3"},
      {dtPercent, 1, 0.125, "12.5"},
      {dtAngleDeg, 2, Degrees(45), "45.00"},
      {dtAngleMin, 1, Degrees(12 + 30.4 / 60), "12.30.4"},
      {dtAngleSec, 2, Degrees(45 + 30.0 / 60 + 45.25 / 3600), "45.30.45.25"},
      {dtAngleSec, 0, Degrees(45 + 30.0 / 60 + 15.0 / 3600), "45.30.15"},
      {dtTimeHr, 2, Hours(1.5), "1.50"},
      {dtTimeMin, 0, Hours(1.5), "1.30"},
      {dtTimeSec, 1, Hours(1 + 2.0 / 60 + 3.4 / 3600), "1.02.03.4"},
      {dtNumber, 0, 100, "100"},
      {dtNumber, 2, 100, "100.00"},
  };
  for (const ValueCase& C : Cases)
    EXPECT_EQ(ValueToEditText(C.Format, C.Places, C.Value), C.EditText) << C.EditText;
}

TEST(EditText, OfAValueTheFormatCannotWriteIsNothing) {
  EXPECT_FALSE(TryValueToEditText(dtNumber, 0, 1e20));
  EXPECT_FALSE(TryValueToEditText(dtNumber, 0, std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(TryValueToEditText(dtNumber, 19, 1));
  EXPECT_EQ(TryValueToEditText(dtNumber, 0, 1e18), "1000000000000000000");
}

TEST(EditText, DisplayTextPlacesTheMarksOfTheFieldsEntered) {
  const std::pair<TIODataType, std::pair<const char*, const char*>> Cases[] = {
      {dtPercent, {"12.5", "12.5%"}},
      {dtAngleDeg, {"45", "45\xB0"}},
      {dtAngleMin, {"12", "12\xB0"}},
      {dtAngleMin,
       {"12.30.4", "12\xB0"
                   "30.4'"}},
      {dtAngleMin,
       {"12.30", "12\xB0"
                 "30'"}},
      {dtAngleSec,
       {"45.30", "45\xB0"
                 "30'"}},
      {dtAngleSec,
       {"45.30.45.25", "45\xB0"
                       "30'45.25\""}},
      {dtTimeMin, {"1.30", "1:30"}},
      {dtTimeMin, {"12.30", "12:30"}},
      {dtTimeSec, {"1.02", "1:02"}},
      {dtTimeSec, {"1.02.03.4", "1:02:03.4"}},
      {dtNumber, {"1.5", "1.5"}},
      {dtScientific, {"1.5e-3", "1.5e-3"}},
      {dtTimeHr, {"1.5", "1.5"}},
      {dtPercent, {"", "%"}},
  };
  for (const auto& [Format, Texts] : Cases)
    EXPECT_EQ(EditToDisplayText(Texts.first, Format), Texts.second) << Texts.first;
}

TEST(EditText, FieldCountsFollowTheFormats) {
  EXPECT_EQ(FieldCount(dtNumber), 1);
  EXPECT_EQ(FieldCount(dtAngleMin), 2);
  EXPECT_EQ(FieldCount(dtAngleSec), 3);
  EXPECT_EQ(FieldCount(dtTimeMin), 2);
  EXPECT_EQ(FieldCount(dtTimeSec), 3);
}

} // namespace
