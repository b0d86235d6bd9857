#include "FramePattern.h"

#include <gtest/gtest.h>

namespace stelvane {
namespace {

TEST(FramePattern, FillsInTheFrameNumberAsPrintfWould) {
  const struct {
    const char* Pattern;
    long long Frame;
    const char* Name;
  } cases[] = {
      {"turn-%02d.png", 7, "turn-07.png"},
      {"turn-%02d.png", 71, "turn-71.png"},
      {"turn-%02d.png", 123, "turn-123.png"},
      {"f%d.png", 0, "f0.png"},
      {"f%i.png", 12, "f12.png"},
      {"f%u.png", 12, "f12.png"},
      {"f%4d.png", 12, "f  12.png"},
      {"f%-4d.png", 12, "f12  .png"},
      {"f%-04d.png", 12, "f12  .png"},
      {"f%05d.png", -12, "f-0012.png"},
      {"%%%d%%.png", 3, "%3%.png"},
      {"plain.png", 5, "plain.png"},
      {"100%%.png", 5, "100%.png"},
      {"", 1, ""},
  };
  for (const auto& c : cases) {
    const FramePattern pattern(c.Pattern);
    EXPECT_EQ(pattern.Name(c.Frame), c.Name) << c.Pattern;
  }
  EXPECT_TRUE(FramePattern("a%d").HasNumber());
  EXPECT_FALSE(FramePattern("a%%d").HasNumber());
}

TEST(FramePattern, RefusesEveryOtherConversion) {
  for (const char* pattern : {"%s", "%n", "%x", "%ld", "%.3d", "%*d", "%", "a%", "%d%d", "%1$d", "%+d", "% d",
                              "%33d", "%0000000000000000000000000000000000000000099d"})
    EXPECT_THROW(FramePattern{pattern}, std::invalid_argument) << pattern;
  EXPECT_NO_THROW(FramePattern{"%32d"});
}

} // namespace
} // namespace stelvane
