#include "scene/CloudBuilder.h"

#include "common/HugePages.h"
#include "common/ThreadPool.h"
#include "common/UsableCores.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace stelvane {

namespace {

// Tables of placed coordinates are made for grids of at most this many steps an axis (8 MB):
// a draw then looks each coordinate up instead of dividing and scaling it.
constexpr std::int64_t tableSteps = std::int64_t(1) << 20;
constexpr std::size_t firstGrowth = 1024;
constexpr std::size_t prefaultPoints = std::size_t(16) << 20;

template <typename T> void reserveIn(std::vector<T>& Values, std::size_t Count) {
  if (Count <= Values.capacity())
    return;
  std::vector<T> bigger;
  bigger.reserve(Count);
  AdviseHugePages(bigger.data(), Count * sizeof(T));
  bigger.assign(Values.begin(), Values.end());
  Values.swap(bigger);
}

} // namespace

CloudBuilder::CloudBuilder(const std::array<TGridAxis, 3>& Axes) {
  cloud.form = CloudForm::Grid;
  cloud.grid = Axes;
}

CloudBuilder::CloudBuilder(CloudForm Form) {
  cloud.form = Form == CloudForm::Grid ? CloudForm::Double : Form;
}

void CloudBuilder::Reserve(std::size_t Count) {
  if (Count <= capacity)
    return;
  prefaults.clear();
  switch (cloud.form) {
  case CloudForm::Grid:
    reserveIn(cloud.steps, 3 * Count);
    break;
  case CloudForm::Single:
    reserveIn(cloud.singles, 3 * Count);
    break;
  case CloudForm::Double:
    reserveIn(cloud.doubles, 3 * Count);
    break;
  }
  if (wide)
    reserveIn(cloud.wideWords, Count);
  else
    reserveIn(cloud.words, Count);
  capacity = Count;
  // Room for hundreds of millions of points is faulted in from both ends at once.
  if (Count >= prefaultPoints)
    for (auto [data, bytes] : {std::pair<void*, std::size_t>{cloud.steps.data(), cloud.steps.capacity() * 4},
                               {cloud.singles.data(), cloud.singles.capacity() * 4},
                               {cloud.doubles.data(), cloud.doubles.capacity() * 8},
                               {cloud.words.data(), cloud.words.capacity() * 4},
                               {cloud.wideWords.data(), cloud.wideWords.capacity() * 8}})
      if (bytes != 0)
        prefaults.push_back(std::make_unique<BackHalfPrefault>(data, bytes));
}

void CloudBuilder::grow() { Reserve(std::max(firstGrowth, capacity + capacity / 2)); }

std::uint64_t CloudBuilder::wideWord(const ScenePoint& Head) noexcept {
  std::uint64_t word = 0;
  std::memcpy(&word, static_cast<const void*>(&Head), sizeof word);
  return word;
}

// Colour, or intensity with class, fit beside the pen bit; all three need a wide word.
void CloudBuilder::chooseLooks(std::uint8_t Has) noexcept {
  cloud.has = Has;
  if ((Has & paColour) && (Has & (paIntensity | paClass)))
    widenLooks();
}

void CloudBuilder::widenLooks() {
  prefaults.clear();
  std::vector<std::uint64_t> wider;
  wider.reserve(std::max(capacity, cloud.count + 1));
  for (std::size_t i = 0; i < cloud.count; ++i) {
    ScenePoint head;
    cloud.fillLooks(i, 1, &head);
    wider.push_back(wideWord(head));
  }
  cloud.wideWords.swap(wider);
  std::vector<std::uint32_t>().swap(cloud.words);
  wide = true;
}

void CloudBuilder::widenToDoubles() {
  prefaults.clear();
  std::vector<double> values;
  values.reserve(3 * std::max(capacity, cloud.count + 1));
  values.assign(cloud.singles.begin(), cloud.singles.end());
  std::vector<float>().swap(cloud.singles);
  cloud.doubles.swap(values);
  cloud.form = CloudForm::Double;
}

namespace {

// Keeps elements of every other group of Width, the first included.
template <typename T> void keepEveryOther(std::vector<T>& Values, std::size_t Width) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < Values.size(); i += 2 * Width)
    for (std::size_t k = 0; k < Width; ++k)
      Values[kept++] = Values[i + k];
  Values.resize(kept);
}

} // namespace

bool CloudBuilder::Thin() {
  const std::size_t count = cloud.count;
  std::vector<bool> pens(count);
  for (std::size_t i = 0; i < count; ++i) {
    ScenePoint head;
    cloud.fillLooks(i, 1, &head);
    pens[i] = head.PenUp != 0;
  }
  keepEveryOther(cloud.steps, 3);
  keepEveryOther(cloud.singles, 3);
  keepEveryOther(cloud.doubles, 3);
  keepEveryOther(cloud.words, 1);
  keepEveryOther(cloud.wideWords, 1);
  cloud.count = (count + 1) / 2;
  cloud.groups.assign(1, 0);
  for (std::size_t k = 0; k < cloud.count; ++k) {
    const bool up = pens[2 * k] || (k > 0 && pens[2 * k - 1]);
    if (up && !pens[2 * k])
      EditLook(k, [](ScenePoint& P) { P.PenUp = 1; });
    if (up && k - cloud.groups.back() >= CloudPoints::BlockPoints)
      cloud.groups.push_back(k);
  }
  if (cloud.form == CloudForm::Grid && cloud.count > 0) {
    low = {INT32_MAX, INT32_MAX, INT32_MAX};
    high = {INT32_MIN, INT32_MIN, INT32_MIN};
    for (std::size_t i = 0; i < cloud.steps.size(); ++i) {
      low[i % 3] = std::min(low[i % 3], cloud.steps[i]);
      high[i % 3] = std::max(high[i % 3], cloud.steps[i]);
    }
  }
  return count % 2 == 0 && count > 0 && pens[count - 1];
}

void CloudBuilder::EditLook(std::size_t Index, const std::function<void(ScenePoint&)>& Edit) {
  ScenePoint head;
  cloud.fillLooks(Index, 1, &head);
  Edit(head);
  if (wide)
    cloud.wideWords[Index] = wideWord(head);
  else
    cloud.words[Index] = compactWord(head);
}

void CloudBuilder::EditLooks(const std::function<void(ScenePoint&)>& Edit) {
  for (std::size_t i = 0; i < cloud.count; ++i)
    EditLook(i, Edit);
}

CloudPoints CloudBuilder::Finish(const std::array<CentredAxis, 3>& Axes) {
  prefaults.clear();
  cloud.placed = Axes;
  switch (cloud.form) {
  case CloudForm::Grid:
    for (int axis = 0; axis < 3; ++axis) {
      if (cloud.count == 0 || std::int64_t(high[axis]) - low[axis] >= tableSteps)
        continue;
      std::vector<double>& table = cloud.gridTables[std::size_t(axis)];
      table.resize(std::size_t(std::int64_t(high[axis]) - low[axis] + 1));
      for (std::size_t k = 0; k < table.size(); ++k)
        table[k] = Axes[std::size_t(axis)](GridValue(axis, std::int32_t(low[axis] + std::int64_t(k))));
      cloud.gridLow[std::size_t(axis)] = low[axis];
    }
    break;
  case CloudForm::Single:
  case CloudForm::Double: // placed as they are decoded, so that the file's values stay
    break;
  }
  cloud.summariseLooks();
  {
    // Large clouds on every core: a pool costs about a millisecond to start.
    std::unique_ptr<ThreadPool> threads;
    if (cloud.count >= (std::size_t(1) << 20))
      threads = std::make_unique<ThreadPool>(UsableCores());
    cloud.runs = CloudRuns(cloud, threads.get());
  }
  CloudPoints done = std::move(cloud);
  cloud = CloudPoints{};
  capacity = 0;
  return done;
}

CloudPoints CloudOfPoints(const PointSet& Points) {
  CloudBuilder builder(CloudForm::Double);
  builder.Reserve(Points.size());
  for (const ScenePoint& p : Points)
    builder.AddValues(p, p.X, p.Y, p.Z);
  return builder.Finish({CentredAxis{0, 1}, CentredAxis{0, 1}, CentredAxis{0, 1}});
}

} // namespace stelvane
