#include "scene/PointImport.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/Errors.h"
#include "common/HugePages.h"
#include "scene/LineReader.h"
#include "scene/PointFields.h"

namespace stelvane {

namespace {

static_assert(TLineReader::Slack >= PointLineSlack);
// The scaling relies on extended precision, as wide as the arithmetic it follows.
static_assert(std::numeric_limits<long double>::max_exponent > std::numeric_limits<double>::max_exponent);

constexpr std::size_t shortestPointLine = 6; // "0,0,0" and its line feed
constexpr std::size_t firstGrowth = 1024;

// The largest and smallest stored value of one coordinate. They start beyond every finite value
// so that the first point sets both, however large its coordinates.
struct TExtremes {
  double Largest = -std::numeric_limits<double>::infinity();
  double Smallest = std::numeric_limits<double>::infinity();

  void Include(double Value) noexcept {
    if (Value > Largest)
      Largest = Value;
    if (Value < Smallest)
      Smallest = Value;
  }
  // In extended precision neither the sum nor the difference of two doubles can overflow.
  long double Centre() const noexcept { return (static_cast<long double>(Largest) + Smallest) / 2; }
  long double Extent() const noexcept { return static_cast<long double>(Largest) - Smallest; }
};

// Room for at least Count points, in huge pages where the system has them: faulting fresh
// memory in page by page can cost more than the whole parse.
void reservePoints(PointSet& Points, std::size_t Count) {
  if (Count <= Points.capacity())
    return;
  PointSet bigger;
  bigger.reserve(Count);
  AdviseHugePages(bigger.data(), Count * sizeof(ScenePoint));
  bigger.assign(Points.begin(), Points.end());
  Points.swap(bigger);
}

// How many points the file will hold, judged from its first block (a point line has a line end
// and two commas), with a little to spare. Never more than the file could hold.
std::size_t expectedPoints(TLineReader& Reader) {
  const std::string_view block = Reader.ReadAhead();
  if (block.empty())
    return 0;
  const auto lines = static_cast<std::size_t>(std::count(block.begin(), block.end(), '\n')) + 1;
  const auto commaPairs = static_cast<std::size_t>(std::count(block.begin(), block.end(), ',')) / 2;
  const std::size_t inBlock = std::min(lines, commaPairs);
  if (Reader.FileSize() <= block.size())
    return inBlock;
  const double perByte = static_cast<double>(inBlock) / static_cast<double>(block.size());
  const auto expected =
      static_cast<std::size_t>(perByte * static_cast<double>(Reader.FileSize()) * 1.01) + 64;
  return std::min(expected, Reader.FileSize() / shortestPointLine + 1);
}

template <typename Real>
void moveAndScale(PointSet& Points, const Real (&Centre)[3], const Real (&Scale)[3]) noexcept {
  for (ScenePoint& point : Points) {
    point.X = static_cast<double>((point.X - Centre[0]) * Scale[0]);
    point.Y = static_cast<double>((point.Y - Centre[1]) * Scale[1]);
    point.Z = static_cast<double>((point.Z - Centre[2]) * Scale[2]);
  }
}

// Centres the points on the origin; the wider of the X and Y extents becomes -s to s and the Z
// extent -s/2 to s/2, s being 8/20 of the bitmap height.
void scalePoints(PointSet& Points, const TExtremes (&Extremes)[3], int BitmapHeight) {
  const auto s = static_cast<long double>(static_cast<long long>(BitmapHeight) * 8 / 20);
  const long double zExtent = Extremes[2].Extent();
  if (zExtent == 0)
    throw EZeroDivide();
  const long double zs = s / zExtent;
  const long double xyExtent = std::max(Extremes[0].Extent(), Extremes[1].Extent());
  if (xyExtent == 0)
    throw EZeroDivide();
  const long double xys = 2 * s / xyExtent;
  const long double centre[3] = {Extremes[0].Centre(), Extremes[1].Centre(), Extremes[2].Centre()};
  const long double scale[3] = {xys, xys, zs};
  // Doubles are quicker; a scale beyond their range (extents below about 1e-305) needs the
  // extended loop. Centres always fit, as they lie between two doubles.
  if (std::isfinite(static_cast<double>(xys)) && std::isfinite(static_cast<double>(zs))) {
    const double centreD[3] = {double(centre[0]), double(centre[1]), double(centre[2])};
    const double scaleD[3] = {double(xys), double(xys), double(zs)};
    moveAndScale(Points, centreD, scaleD);
  } else {
    moveAndScale(Points, centre, scale);
  }
}

} // namespace

void ImportPoints(const std::string& FileName, char DecimalSeparator, PointSet& DataPoints,
                  int BitmapHeight) {
  TLineReader reader(FileName);
  DataPoints.clear();
  reservePoints(DataPoints, expectedPoints(reader));

  TExtremes extremes[3];
  bool penUp = true;
  const auto take = [&](const double(&Values)[3]) {
    if (std::isnan(Values[0]) || std::isnan(Values[1]) || std::isnan(Values[2])) {
      penUp = true;
      return;
    }
    if (DataPoints.size() == DataPoints.capacity())
      reservePoints(DataPoints, std::max(firstGrowth, DataPoints.capacity() + DataPoints.capacity() / 2));
    const ScenePoint point{penUp, Values[0], Values[1], -Values[2]};
    DataPoints.push_back(point);
    penUp = false;
    extremes[0].Include(point.X);
    extremes[1].Include(point.Y);
    extremes[2].Include(point.Z);
  };

  std::string scratch;
  std::string_view line;
  double values[3];
  for (;;) {
    // Common lines straight from the block; the others, and a line the block cuts, one by one.
    const std::string_view block = reader.ReadAhead();
    const char* next = block.data();
    while (const char* following =
               ReadCommonPointLine(next, block.data() + block.size(), DecimalSeparator, values)) {
      take(values);
      next = following;
    }
    reader.Skip(static_cast<std::size_t>(next - block.data()));
    if (!reader.NextLine(line))
      break;
    if (ReadPointFields(line, DecimalSeparator, scratch, values))
      take(values);
  }
  reader.Close();
  if (!DataPoints.empty())
    scalePoints(DataPoints, extremes, BitmapHeight);
}

} // namespace stelvane
