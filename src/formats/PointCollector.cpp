#include "formats/PointCollector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/AvailableMemory.h"
#include "common/HugePages.h"
#include "formats/FormatError.h"

namespace stelvane {

namespace {

constexpr std::uint64_t quietlyAllowed = (std::uint64_t(16) << 20) / 32; // points in 16 MiB at most

// "9.6 GB", "300 million": rounded to one decimal, without a trailing ".0".
std::string rounded(double Value, const char* Unit) {
  char text[48];
  std::snprintf(text, sizeof text, "%.1f", Value);
  std::string result = text;
  if (result.ends_with(".0"))
    result.resize(result.size() - 2);
  return result + " " + Unit;
}

std::string bytesText(std::uint64_t Bytes) {
  const auto b = static_cast<double>(Bytes);
  return b >= 1e12 ? rounded(b / 1e12, "TB")
         : b >= 1e9 ? rounded(b / 1e9, "GB")
         : b >= 1e6 ? rounded(b / 1e6, "MB")
                    : rounded(b / 1e3, "kB");
}

std::string pointsText(std::uint64_t Count) {
  const auto n = static_cast<double>(Count);
  return n >= 1e9 ? rounded(n / 1e9, "billion points")
         : n >= 1e6 ? rounded(n / 1e6, "million points")
                    : std::to_string(Count) + (Count == 1 ? " point" : " points");
}

} // namespace

bool TPointCollector::notFinite(double X, double Y, double Z) noexcept {
  if (std::isnan(X) || std::isnan(Y) || std::isnan(Z)) {
    penUp = 1;
    return true;
  }
  return false;
}

// Room for Count points, in huge pages where the system has them: faulting fresh memory in page
// by page can cost more than reading the file.
void TPointCollector::reserve(std::uint64_t Count) {
  if (Count <= cloud.Capacity())
    return;
  // Refused here rather than by the system's out-of-memory killer once the pages are touched.
  // Asking costs about a millisecond, more than a small file takes to read.
  const std::uint64_t perPoint = cloud.BytesPerPoint();
  const std::uint64_t available = Count <= quietlyAllowed ? UINT64_MAX : AvailableMemoryBytes();
  if (Count > PTRDIFF_MAX / 24 || Count > available / perPoint) {
    const std::uint64_t needed = Count > UINT64_MAX / perPoint ? UINT64_MAX : Count * perPoint;
    throw EFormatError("needs " + bytesText(needed) + " for " + pointsText(Count) + "; " + bytesText(available) +
                       " are available");
  }
  cloud.Reserve(static_cast<std::size_t>(Count));
}

void TPointCollector::Expect(std::uint64_t Count, std::uint64_t Bound) {
  reserve(std::min(Count, Bound));
}

void TPointCollector::Guess(std::uint64_t Count) {
  if (Count <= quietlyAllowed || Count <= AvailableMemoryBytes() / 2 / cloud.BytesPerPoint())
    reserve(Count);
}

void TPointCollector::Grid(const std::array<TGridAxis, 3>& Axes) {
  axes = Axes;
  // Kept as steps only where every step has a finite value, so that no stored point is infinite.
  for (const TGridAxis& axis : Axes)
    if (!std::isfinite(axis(INT32_MIN)) || !std::isfinite(axis(INT32_MAX)))
      return;
  if (cloud.Size() != 0)
    return;
  const std::size_t room = cloud.Capacity();
  cloud = CloudBuilder(Axes);
  cloud.Reserve(room);
  gridded = true;
}

// Values after steps: the steps so far become values.
void TPointCollector::ungrid() {
  CloudBuilder values(CloudForm::Double);
  values.Reserve(cloud.Capacity());
  const CloudPoints steps = cloud.Finish({CentredAxis{0, 1}, CentredAxis{0, 1}, CentredAxis{0, 1}});
  for (std::size_t i = 0; i < steps.Size(); ++i) {
    const ScenePoint p = steps.At(i);
    values.AddValues(p, p.X, p.Y, p.Z);
    extremes.Include(p);
  }
  cloud = std::move(values);
  gridded = false;
}

bool TPointCollector::scaleKept() noexcept {
  cloud.EditLooks([](ScenePoint& P) {
    if (P.Has & paColour) {
      P.Red = Narrow(P.Red);
      P.Green = Narrow(P.Green);
      P.Blue = Narrow(P.Blue);
    }
  });
  scaled = true;
  return true;
}

CloudPoints TPointCollector::Finish(int BitmapHeight) {
  if (cloud.Size() == 0)
    throw EFormatError("the file holds no points");
  if (gridded)
    for (int axis = 0; axis < 3; ++axis) {
      extremes.Axis[axis].Include(cloud.GridValue(axis, cloud.Low(axis)));
      extremes.Axis[axis].Include(cloud.GridValue(axis, cloud.High(axis)));
    }
  return cloud.Finish(CentredAxes(extremes, BitmapHeight, TFlatExtent::feCentre));
}

} // namespace stelvane
