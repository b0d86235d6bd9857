#include "scene/PointImport.h"

#include <algorithm>
#include <cmath>

#include "common/Errors.h"
#include "common/HugePages.h"
#include "formats/PointScaling.h"
#include "scene/LineReader.h"
#include "scene/PointFields.h"

namespace stelvane {

namespace {

static_assert(TLineReader::Slack >= PointLineSlack);
constexpr std::size_t shortestPointLine = 6; // "0,0,0" and its line feed
constexpr std::size_t firstGrowth = 1024;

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

} // namespace

void ImportPoints(const std::string& FileName, char DecimalSeparator, PointSet& DataPoints,
                  int BitmapHeight) {
  TLineReader reader(FileName);
  DataPoints.clear();
  reservePoints(DataPoints, expectedPoints(reader));

  TPointExtremes extremes;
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
    extremes.Include(point);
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
    CentreAndScale(DataPoints, extremes, BitmapHeight, TFlatExtent::feDivideByZero);
}

} // namespace stelvane
