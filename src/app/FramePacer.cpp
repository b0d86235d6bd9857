#include "app/FramePacer.h"

#include <algorithm>
#include <cmath>

namespace stelvane {

std::chrono::milliseconds FramePacer::Step(Clock::time_point Now) {
  // This step was due at `due`; the next one a period later, or now if that has passed already.
  due = started ? std::max(due + period, Now) : Now + period;
  started = true;
  const auto wait = std::chrono::round<std::chrono::milliseconds>(due - Now);
  return std::max(wait, std::chrono::milliseconds(0));
}

std::chrono::nanoseconds FramePacer::PeriodOf(double RefreshRate) {
  const double rate = std::isfinite(RefreshRate) && RefreshRate >= 1 && RefreshRate <= 1000 ? RefreshRate : 60;
  return std::chrono::nanoseconds(std::llround(1e9 / rate));
}

} // namespace stelvane
