// Arbitrary bytes as a point file. The first byte picks the locale's decimal separator.
// The import must end with points or with one of the system's messages, and the data set
// must then hold what that outcome allows.
#include "common/Errors.h"
#include "formats/PointImport.h"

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
  } catch (const EConvertError&) {
  } catch (const EOverflow&) {
  } catch (const EZeroDivide&) {
  }
  // Anything else, an I/O error included, escapes and fails the run. The file opened, so the old set is gone; each point comes from its own line.
  check(points.size() <= commaLines, "more points than lines");
  check(points.empty() || points.front().PenUp == 1, "first point does not start a polyline");
  for (const auto& p : points)
    check(p.PenUp <= 1, "pen-up flag out of range");
  return 0;
}
