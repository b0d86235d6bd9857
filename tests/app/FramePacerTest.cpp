#include "app/FramePacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace stelvane {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

TEST(FramePacer, PeriodIsTheScreensFrameAndSixtyHertzWhereTheRateIsUnknown) {
  EXPECT_EQ(FramePacer::PeriodOf(60), 16'666'667ns);
  EXPECT_EQ(FramePacer::PeriodOf(144), 6'944'444ns);
  EXPECT_EQ(FramePacer::PeriodOf(59.94), 16'683'350ns);
  for (double unknown : {0.0, -60.0, 0.5, 1e6, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity()})
    EXPECT_EQ(FramePacer::PeriodOf(unknown), 16'666'667ns) << unknown;
}

// Steps that arrive on time, or a little late as timers do, keep 60 a second on average.
TEST(FramePacer, WaitsKeepTheRateOverWholeMilliseconds) {
  FramePacer pacer(FramePacer::PeriodOf(60));
  Clock::time_point now{};
  std::chrono::nanoseconds total{};
  for (int step = 0; step < 600; ++step) {
    const auto wait = pacer.Step(now);
    EXPECT_GE(wait, 15ms);
    EXPECT_LE(wait, 17ms);
    const auto late = std::chrono::microseconds(step % 3 * 300); // the timer's own jitter
    now += wait + late;
    total += wait + late;
  }
  EXPECT_NEAR(std::chrono::duration<double>(total).count(), 10.0, 0.02); // 600 steps in 10 s
}

// A step that takes longer than a frame is followed at once, then the pace resumes from there.
TEST(FramePacer, ALateStepIsFollowedAtOnceWithoutCatchingUp) {
  FramePacer pacer(20ms);
  Clock::time_point now{};
  EXPECT_EQ(pacer.Step(now), 20ms);
  now += 20ms;
  EXPECT_EQ(pacer.Step(now), 20ms);
  now += 95ms; // a draw took almost five frames
  EXPECT_EQ(pacer.Step(now), 0ms);
  now += 1ms;
  EXPECT_EQ(pacer.Step(now), 19ms); // one frame after the late step, not four quick ones
  now += 19ms;
  EXPECT_EQ(pacer.Step(now), 20ms);
}

} // namespace
} // namespace stelvane
