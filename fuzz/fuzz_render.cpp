// Arbitrary point sets and settings through the renderer. Raw double bytes reach NaN, infinities,
// huge values and points at or beyond the eye plane. Every draw must finish, and every pixel must
// be one of the four colours the merge can produce.
#include "scene/StereoRenderer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace stelvane;

namespace {

struct Reader {
  const std::uint8_t* data;
  std::size_t size;

  template <class T> T take() {
    T value{};
    const std::size_t n = size < sizeof(T) ? size : sizeof(T);
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
  }
};

// Mostly small coordinates, so that lines and dots land on the bitmap; sometimes raw doubles.
double coordinate(Reader& r) {
  const auto kind = r.take<std::uint8_t>();
  if (kind & 1)
    return r.take<double>();
  return double(r.take<std::int16_t>()) / double(1 + (kind >> 4));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A small picture keeps runs fast; clipping and projection work the same at any size.
  static StereoRenderer renderer(240, 160);
  Reader r{data, size};
  RenderSettings settings;
  settings.Tilt = int(r.take<std::int8_t>()) % 91;
  const auto flags = r.take<std::uint8_t>();
  settings.ConnectDots = flags & 1;
  settings.SphereDots = flags & 2;
  settings.Invert = flags & 4;
  settings.EyeSpacing = (flags & 8) ? r.take<double>() : 100;
  settings.ScreenDistance = (flags & 16) ? r.take<double>() : double(r.take<std::int16_t>());

  PointSet sets[2];
  while (r.size > 0) {
    const auto head = r.take<std::uint8_t>();
    ScenePoint p;
    p.PenUp = head & 1;
    p.X = coordinate(r);
    p.Y = coordinate(r);
    p.Z = coordinate(r);
    sets[(head >> 1) & 1].push_back(p);
  }
  renderer.Draw(sets[0], sets[1], settings);

  const TBitmap& picture = renderer.RedBitmap();
  for (int y = 0; y < picture.Height(); ++y) {
    const TColor* row = picture.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x)
      if (row[x] != clWhite && row[x] != clBlack && row[x] != clRed && row[x] != clCyan) {
        std::fprintf(stderr, "pixel (%d, %d) has colour %06X\n", x, y, unsigned(row[x]));
        std::abort();
      }
  }
  return 0;
}
