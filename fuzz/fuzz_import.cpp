// Arbitrary bytes as a point file. The first byte picks the locale's decimal separator.
// The import must end with points or with one of the system's messages, and the data set
// must then hold what that outcome allows.
#include "common/Errors.h"
#include "scene/PointImport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace stelvane;

namespace {

const std::string& scratchFile() {
  static const std::string name = "/tmp/stelvane-fuzz-import-" + std::to_string(getpid()) + ".csv";
  return name;
}

bool isSystemMessage(const std::string& m) {
  const std::string convert = " is not a valid floating point value";
  return m == "Floating point overflow" || m == "Floating point division by zero" ||
         (m.size() >= convert.size() + 2 && m.front() == '\'' &&
          m.compare(m.size() - convert.size() - 1, std::string::npos, "'" + convert) == 0);
}

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const char separator = (data[0] & 1) ? ',' : '.';
  FILE* f = std::fopen(scratchFile().c_str(), "wb");
  if (!f)
    return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);

  const std::size_t commaLines = 1 + std::count(data + 1, data + size, '\n');
  PointSet points{ScenePoint{0, 1.25, 2.5, 5.0}, ScenePoint{1, 3, 4, 5}};
  try {
    ImportPoints(scratchFile(), separator, points, 800);
  } catch (const EStelvaneError& e) {
    check(isSystemMessage(e.what()), e.what());
  }
  // The file opened, so the old set is gone; each point comes from its own line.
  check(points.size() <= commaLines, "more points than lines");
  check(points.empty() || points.front().PenUp == 1, "first point does not start a polyline");
  for (const auto& p : points)
    check(p.PenUp <= 1, "pen-up flag out of range");
  return 0;
}
