#include "formats/PointImport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/AvailableMemory.h"
#include "common/Errors.h"
#include "common/HugePages.h"
#include "formats/ByteSource.h"
#include "formats/InputBuffer.h"
#include "formats/PointFields.h"
#include "formats/PointScaling.h"
#include "formats/TextLines.h"

namespace stelvane {

namespace {

static_assert(TInputBuffer::Slack >= PointLineSlack);
constexpr std::size_t shortestPointLine = 6; // "0,0,0" and its line feed
constexpr std::size_t firstGrowth = 1024;

// The bytes of a file up to its first byte 26, which ends the data of a point file.
class TMarkedEndSource : public TByteSource {
public:
  explicit TMarkedEndSource(TByteSource& File) noexcept : file(File) {}

  std::size_t Read(char* Into, std::size_t Most) override {
    if (marked)
      return 0;
    const std::size_t count = file.Read(Into, Most);
    const void* mark = std::memchr(Into, endOfFileMark, count);
    if (mark == nullptr)
      return count;
    marked = true;
    return static_cast<std::size_t>(static_cast<const char*>(mark) - Into);
  }

private:
  static constexpr char endOfFileMark = 26;
  TByteSource& file;
  bool marked = false;
};

// Memory left to the rest of the program when the point array grows: an eighth of what is
// available, and never less than this.
constexpr std::uint64_t memoryReserve = 32u << 20;

// How many points an array may hold when it grows now, in the memory available beside the
// array it replaces.
std::size_t pointsThatFit() {
  const std::uint64_t available = AvailableMemoryBytes();
  const std::uint64_t reserve = std::max(memoryReserve, available / 8);
  return available > reserve ? static_cast<std::size_t>((available - reserve) / sizeof(ScenePoint)) : 0;
}

// Room for Wanted points, or for as many as the available memory holds but at least Needed, in
// huge pages where the system has them: faulting fresh memory in page by page can cost more than
// the whole parse. Throws EOutOfMemory when not even Needed points fit, before the system
// would have to end the process for want of memory.
void reservePoints(PointSet& Points, std::size_t Wanted, std::size_t Needed) {
  if (Wanted <= Points.capacity())
    return;
  const std::size_t fit = pointsThatFit();
  if (fit < Needed)
    throw EOutOfMemory();
  const std::size_t count = std::min(Wanted, fit);
  if (count <= Points.capacity())
    return;
  PointSet bigger;
  bigger.reserve(count);
  AdviseHugePages(bigger.data(), count * sizeof(ScenePoint));
  bigger.assign(Points.begin(), Points.end());
  Points.swap(bigger);
}

// How many points the file will hold, judged from its first block (a point line has a line end
// and two commas), with a little to spare. Never more than the file could hold.
std::size_t expectedPoints(TInputBuffer& Input, std::size_t FileSize) {
  if (Input.Data().empty())
    Input.More();
  const std::string_view block = Input.Data();
  if (block.empty())
    return 0;
  const auto lines = static_cast<std::size_t>(std::count(block.begin(), block.end(), '\n')) + 1;
  const auto commaPairs = static_cast<std::size_t>(std::count(block.begin(), block.end(), ',')) / 2;
  const std::size_t inBlock = std::min(lines, commaPairs);
  if (FileSize <= block.size())
    return inBlock;
  const double perByte = static_cast<double>(inBlock) / static_cast<double>(block.size());
  const auto expected = static_cast<std::size_t>(perByte * static_cast<double>(FileSize) * 1.01) + 64;
  return std::min(expected, FileSize / shortestPointLine + 1);
}

} // namespace

void ImportPoints(const std::string& FileName, char DecimalSeparator, PointSet& DataPoints,
                  int BitmapHeight) {
  TFileSource file(FileName, OpenProgress());
  TMarkedEndSource text(file);
  DataPoints.clear();
  TInputBuffer input(text);
  reservePoints(DataPoints, expectedPoints(input, static_cast<std::size_t>(file.Size())), 0);

  TPointExtremes extremes;
  bool penUp = true;
  const auto take = [&](const double(&Values)[3]) {
    if (std::isnan(Values[0]) || std::isnan(Values[1]) || std::isnan(Values[2])) {
      penUp = true;
      return;
    }
    if (DataPoints.size() == DataPoints.capacity())
      reservePoints(DataPoints, std::max(firstGrowth, DataPoints.capacity() + DataPoints.capacity() / 2),
                    DataPoints.size() + 1);
    const ScenePoint point{penUp, Values[0], Values[1], -Values[2]};
    DataPoints.push_back(point);
    penUp = false;
    extremes.Include(point);
  };

  // A line too long for the input window comes in pieces, First being the first; once its
  // outcome is settled, the rest is only skipped.
  const auto readLongLine = [&](std::string_view First, double(&Values)[3]) {
    TLongPointLine longLine(DecimalSeparator);
    longLine.Feed(First);
    std::string_view piece;
    bool last = false;
    while (!last && !longLine.Settled()) {
      NextLinePiece(input, piece, last);
      longLine.Feed(piece);
    }
    const bool point = longLine.Finish(Values);
    while (!last)
      NextLinePiece(input, piece, last);
    return point;
  };

  std::string scratch;
  std::string_view line;
  double values[3];
  for (;;) {
    // Common lines straight from the window; the others, and a line the window cuts, one by one.
    const std::string_view block = input.Data();
    const char* next = block.data();
    while (const char* following =
               ReadCommonPointLine(next, block.data() + block.size(), DecimalSeparator, values)) {
      take(values);
      next = following;
    }
    input.Consume(static_cast<std::size_t>(next - block.data()));
    bool whole = true;
    if (!NextLine(input, line, whole))
      break;
    if (whole ? ReadPointFields(line, DecimalSeparator, scratch, values) : readLongLine(line, values))
      take(values);
  }
  if (!DataPoints.empty())
    CentreAndScale(DataPoints, extremes, BitmapHeight, TFlatExtent::feDivideByZero);
}

void ImportPoints(const std::string& FileName, char DecimalSeparator, Scene& S, int BitmapHeight) {
  struct DropCloud {
    Scene& S;
    ~DropCloud() {
      if (!S.DataPoints.empty())
        S.DropCloud();
    }
  } drop{S};
  ImportPoints(FileName, DecimalSeparator, S.DataPoints, BitmapHeight);
  S.DropCloud(); // an import that read nothing still replaces the data set
}

} // namespace stelvane
