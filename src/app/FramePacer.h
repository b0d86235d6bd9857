#pragma once

#include <chrono>

namespace stelvane {

// Spaces the animation steps one screen frame apart. Each step is due one frame period after the
// one before, so rounding the waits to whole milliseconds costs no rate; a step that comes later
// than its successor was due is followed at once and the schedule starts again from it, so steps
// never pile up.
class FramePacer {
public:
  using Clock = std::chrono::steady_clock;

  explicit FramePacer(std::chrono::nanoseconds Period) : period(Period) {}

  std::chrono::nanoseconds Period() const noexcept { return period; }
  void SetPeriod(std::chrono::nanoseconds Period) noexcept { period = Period; }

  // Called when a step starts, at Now; the wait until the next step is due, in whole milliseconds.
  std::chrono::milliseconds Step(Clock::time_point Now);

  // The frame period of a screen showing RefreshRate frames a second, taken as 60 when the rate
  // is unknown or not believable (not between 1 and 1000).
  static std::chrono::nanoseconds PeriodOf(double RefreshRate);

private:
  std::chrono::nanoseconds period;
  Clock::time_point due{};
  bool started = false;
};

} // namespace stelvane
