/*
 * Feeds points one by one to a TPointCollector and checks what Finish(800).Decoded() gives back:
 * colours, attributes, pen state, the choice of a sample and its scaling. The colour tests go
 * through kept(), which wraps each colour in a look and reads the colours back for SameColours to
 * compare. WideColours and Expect are called before the first Add, and Finish comes last.
 */
#include "formats/PointCollector.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace stelvane {
namespace {

struct TColour {
  std::uint16_t Red, Green, Blue;
};

PointLook coloured(TColour C) {
  PointLook look;
  look.Has = paColour;
  look.Red = C.Red;
  look.Green = C.Green;
  look.Blue = C.Blue;
  return look;
}

// The colours the collector keeps for points of the given colours, in order.
std::vector<TColour> kept(const std::vector<TColour>& Given, bool Wide) {
  TPointCollector collector;
  if (Wide)
    collector.WideColours();
  double x = 0;
  for (const TColour& c : Given)
    collector.Add(x++, 0, 0, coloured(c));
  std::vector<TColour> result;
  for (const ScenePoint& p : collector.Finish(800).Decoded())
    result.push_back({p.Red, p.Green, p.Blue});
  return result;
}

MATCHER_P(SameColours, Expected, "") {
  if (arg.size() != Expected.size())
    return false;
  for (std::size_t i = 0; i < arg.size(); ++i)
    if (arg[i].Red != Expected[i].Red || arg[i].Green != Expected[i].Green ||
        arg[i].Blue != Expected[i].Blue) {
      *result_listener << "point " << i << " is " << arg[i].Red << " " << arg[i].Green << " " << arg[i].Blue;
      return false;
    }
  return true;
}

// 65535 is 255 * 257, so a channel is divided by 257 and rounded: 128 / 257 is 0.498 and gives 0,
// 129 / 257 is 0.502 and gives 1. As 257 is odd, no value falls halfway.
TEST(PointCollectorTest, NarrowRoundsToNearest) {
  EXPECT_EQ(TPointCollector::Narrow(0), 0);
  EXPECT_EQ(TPointCollector::Narrow(128), 0);
  EXPECT_EQ(TPointCollector::Narrow(129), 1);
  EXPECT_EQ(TPointCollector::Narrow(255), 1);
  EXPECT_EQ(TPointCollector::Narrow(257 * 100), 100);
  EXPECT_EQ(TPointCollector::Narrow(32767), 127);
  EXPECT_EQ(TPointCollector::Narrow(32896), 128);
  EXPECT_EQ(TPointCollector::Narrow(65535), 255);
  for (unsigned v = 0; v < 256; ++v)
    EXPECT_EQ(TPointCollector::Narrow(static_cast<std::uint16_t>(v * 257)),
              v); // 8 bits widened by repetition
}

TEST(PointCollectorTest, WideColoursAreTakenAs8BitWhileAllFit) {
  const std::vector<TColour> eightBit = {{0, 10, 255}, {255, 255, 255}, {1, 2, 3}};
  EXPECT_THAT(kept(eightBit, true), SameColours(eightBit));
  EXPECT_THAT(kept(eightBit, false), SameColours(eightBit));
}

TEST(PointCollectorTest, OneWideColourScalesEveryColourBeforeAndAfterIt) {
  // The third point shows the file's colours are 16-bit: the first two, kept unscaled until then,
  // were really almost black; the ones after it are scaled as they come.
  const std::vector<TColour> given = {
      {255, 0, 129}, {200, 100, 50}, {0, 65535, 256}, {65535, 32896, 12850}, {255, 255, 255}};
  // In the first point 255 and 129 round to 1; in the second 200 becomes 1, but 100 and 50 become
  // 0. The last point would be white as 8-bit, yet comes out as 1, 1, 1 because the scale by then
  // holds for the whole file.
  EXPECT_THAT(kept(given, true), SameColours(std::vector<TColour>{
                                     {1, 0, 1}, {1, 0, 0}, {0, 255, 1}, {255, 128, 50}, {1, 1, 1}}));
}

TEST(PointCollectorTest, EightBitCollectorClipsWhatDoesNotFit) {
  // Without WideColours a large channel does not affect the others: 256, 1000 and 65535 are each
  // cut to 255, and the next point keeps 1, 2, 3.
  EXPECT_THAT(kept({{256, 1000, 65535}, {1, 2, 3}}, false),
              SameColours(std::vector<TColour>{{255, 255, 255}, {1, 2, 3}}));
}

TEST(PointCollectorTest, AttributesTravelWithTheirPointAndPenUp) {
  TPointCollector collector;
  collector.WideColours();
  PointLook look = coloured({7, 8, 9});
  look.Has |= paIntensity | paClass;
  look.Intensity = 65535;
  look.Class = 200;
  PointLook plain;
  plain.Has = paIntensity;
  plain.Intensity = 12;
  ASSERT_TRUE(collector.Add(0, 0, 0, look));
  // Add returns true for a NaN coordinate but stores no point; the infinite one below gets false
  // and stores none either. Five calls thus leave three points.
  ASSERT_TRUE(collector.Add(std::numeric_limits<double>::quiet_NaN(), 0, 0, look)); // lifts the pen
  ASSERT_TRUE(collector.Add(1, 1, 1, plain));
  EXPECT_FALSE(collector.Add(std::numeric_limits<double>::infinity(), 0, 0, look));
  ASSERT_TRUE(
      collector.Add(2, 2, 2, coloured({300, 0, 0}))); // scales the first point's colour, not the second's
  const PointSet points = collector.Finish(800).Decoded();
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].Has, paColour | paIntensity | paClass);
  EXPECT_EQ(points[0].Intensity, 65535);
  EXPECT_EQ(points[0].Class, 200);
  // 7, 8 and 9 all narrow to 0, and the channels are unsigned, so a sum of 0 means that each is 0.
  EXPECT_EQ(points[0].Red + points[0].Green + points[0].Blue, 0);
  EXPECT_EQ(points[1].PenUp, 1);
  EXPECT_EQ(points[1].Has, paIntensity);
  EXPECT_EQ(points[1].Intensity, 12);
  EXPECT_EQ(points[1].Red + points[1].Green + points[1].Blue, 0);
  EXPECT_EQ(points[2].Red, 1);
}

TEST(PointCollectorTest, IntensityCodeKeepsTheOrder) {
  const double values[] = {-std::numeric_limits<double>::infinity(),
                           -1e300,
                           -3.5,
                           -1,
                           -1e-30,
                           0,
                           1e-30,
                           0.25,
                           0.5,
                           1,
                           2047,
                           65535,
                           1e30,
                           1e300,
                           std::numeric_limits<double>::infinity()};
  // A 16-bit code cannot tell all doubles apart, so neighbours may share one; the strict checks
  // after the loop rule out a code that is merely constant.
  for (std::size_t i = 1; i < std::size(values); ++i)
    EXPECT_LE(IntensityCode(values[i - 1]), IntensityCode(values[i]))
        << values[i - 1] << " and " << values[i];
  EXPECT_LT(IntensityCode(0.25), IntensityCode(0.5));
  EXPECT_LT(IntensityCode(-1), IntensityCode(0));
  // The expected codes are the top 16 bits of the float, with the sign bit set for positive values
  // and all bits inverted for negative ones: 0x3F80 becomes 0xBF80, and 0xBF80, from -1, becomes
  // 0x407F. Minus zero inverted would be 0x7FFF, one below zero, so it has to count as plain zero.
  EXPECT_EQ(IntensityCode(-0.0), IntensityCode(0.0));
  EXPECT_EQ(IntensityCode(0.0), 0x8000);
  EXPECT_EQ(IntensityCode(1.0), 0xBF80); // 1.0f is 0x3F800000
  EXPECT_EQ(IntensityCode(-1.0), 0x407F);
}

TEST(PointCollectorTest, FractionColours) {
  // 0.5 * 255 is 127.5 and rounds up to 128, while 0.499 * 255 is 127.2 and gives 127. Values
  // outside 0 to 1 are clipped.
  const std::pair<double, int> cases[] = {{-1, 0},
                                          {0, 0},
                                          {0.5, 128},
                                          {0.499, 127},
                                          {1, 255},
                                          {7, 255},
                                          {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& [value, colour] : cases)
    EXPECT_EQ(FractionColour(value), colour) << value;
}

// A sample keeps the pen-up rule: a pen lifted before a point passed by, or at a kept point that
// thinning drops, is lifted at the next point kept.
TEST(PointCollectorTest, SamplesCarryTheLiftedPenTable) {
  constexpr double lift = std::numeric_limits<double>::quiet_NaN();
  struct TCase {
    const char* Name;
    std::uint64_t Limit;
    std::uint64_t Expected;                // 0: not told
    std::vector<double> Points;            // each point's label, or a lift
    std::vector<std::pair<int, int>> Kept; // label and pen
  };
  // With limit 2 and 4 points expected, 1 is passed by and its lift waits for 2. When no count is
  // told, points are taken in first and thinned later: with limit 3 the labels 0 to 4 end as 0, 2,
  // 4, and the lift of the dropped 1 moves to 2.
  const TCase cases[] = {
      {"no sample", 0, 0, {0, lift, 1}, {{0, 1}, {1, 1}}},
      {"lifted before a point passed by", 2, 4, {0, lift, 1, 2, 3}, {{0, 1}, {2, 1}}},
      {"lifted after thinning", 2, 0, {0, 1, lift, 2, 3}, {{0, 1}, {2, 1}}},
      {"lifted at a point thinning drops", 3, 0, {0, lift, 1, 2, 3, 4}, {{0, 1}, {2, 1}, {4, 0}}},
      {"lifted at the last point thinning drops", 2, 0, {0, lift, 1, 2}, {{0, 1}, {2, 1}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPointCollector collector(c.Limit);
    if (c.Expected != 0)
      collector.Expect(c.Expected, c.Expected);
    PointLook look;
    look.Has = paIntensity;
    for (const double label : c.Points) {
      // The label travels as intensity because Finish rescales X. Converting NaN to an integer is
      // undefined, so a lift gets 0.
      look.Intensity = std::isnan(label) ? 0 : static_cast<std::uint16_t>(label);
      ASSERT_TRUE(collector.Add(label, 0, 0, look));
    }
    std::vector<std::pair<int, int>> kept;
    for (const ScenePoint& p : collector.Finish(800).Decoded())
      kept.emplace_back(p.Intensity, p.PenUp);
    EXPECT_EQ(kept, c.Kept);
  }
}

// The sample is centred and scaled by its own extremes, also once thinning dropped the extreme.
TEST(PointCollectorTest, SamplesAreScaledByTheirOwnExtremes) {
  for (const std::uint64_t expected : {3u, 0u}) {
    SCOPED_TRACE(expected);
    TPointCollector collector(2);
    if (expected != 0)
      collector.Expect(expected, expected);
    for (const double x : {0.0, 100.0, 10.0})
      ASSERT_TRUE(collector.Add(x, x, 0));
    EXPECT_EQ(collector.Count().Shown, 2u);
    EXPECT_EQ(collector.Count().InFile, 3u);
    const PointSet points = collector.Finish(800).Decoded();
    ASSERT_EQ(points.size(), 2u);
    // The points left are 0 and 10, centred on 5, hence of opposite sign. If the dropped 100 still
    // counted, the centre would be 50 and both would be negative.
    EXPECT_DOUBLE_EQ(points[0].X, -points[1].X);
    EXPECT_GT(points[1].X, 0);
  }
}

} // namespace
} // namespace stelvane
