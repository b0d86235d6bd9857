#pragma once

#include "scene/CloudPoints.h"

#include "common/Prefault.h"

#include <functional>
#include <memory>

namespace stelvane {

// Fills a CloudPoints point by point, as a reader finds them. Each point comes with its
// attributes in a ScenePoint's head (PenUp, Has, Intensity, colour, Class; its coordinates are
// ignored) and its coordinates in the cloud's form; a point whose values or attributes the
// form cannot hold makes the builder change to one that can, keeping every point so far.
class CloudBuilder {
public:
  // Coordinates in whole grid steps of Axes; Grid only.
  explicit CloudBuilder(const std::array<TGridAxis, 3>& Axes);
  // Coordinates as values (Single or Double).
  explicit CloudBuilder(CloudForm Form);
  CloudBuilder(CloudBuilder&&) noexcept = default;
  // The faulting of this builder's room ends before its memory goes.
  CloudBuilder& operator=(CloudBuilder&& Other) noexcept {
    prefaults.clear();
    cloud = std::move(Other.cloud);
    prefaults = std::move(Other.prefaults);
    capacity = Other.capacity;
    wide = Other.wide;
    low = Other.low;
    high = Other.high;
    return *this;
  }

  std::size_t Size() const noexcept { return cloud.count; }
  std::size_t Capacity() const noexcept { return capacity; }
  // Room for Count points in all; throws std::bad_alloc when there is none.
  void Reserve(std::size_t Count);
  // What a point takes now, and what one would take in the widest form a file of this form may
  // need.
  std::size_t BytesPerPoint() const noexcept { return cloud.BytesPerPoint(); }

  // A point in grid steps; the file's Z is the step Z (the cloud holds its negation).
  void AddSteps(const ScenePoint& Head, std::int32_t X, std::int32_t Y, std::int32_t Z) {
    if (cloud.count == capacity) [[unlikely]]
      grow();
    cloud.steps.insert(cloud.steps.end(), {X, Y, Z});
    for (int axis = 0; axis < 3; ++axis) {
      const std::int32_t step = axis == 0 ? X : axis == 1 ? Y : Z;
      low[axis] = step < low[axis] ? step : low[axis];
      high[axis] = step > high[axis] ? step : high[axis];
    }
    addLook(Head);
  }
  // A point in values, Z already negated: file x, y, -z.
  void AddValues(const ScenePoint& Head, double X, double Y, double Z) {
    if (cloud.count == capacity) [[unlikely]]
      grow();
    if (cloud.form == CloudForm::Single) {
      const float x = float(X), y = float(Y), z = float(Z);
      if (double(x) == X && double(y) == Y && double(z) == Z) [[likely]] {
        cloud.singles.insert(cloud.singles.end(), {x, y, z});
        addLook(Head);
        return;
      }
      widenToDoubles();
    }
    cloud.doubles.insert(cloud.doubles.end(), {X, Y, Z});
    addLook(Head);
  }

  // Keeps every other point, the first included; a pen lifted at a dropped point passes to the
  // next point kept. True when the last point was dropped with its pen lifted: the next point
  // added should lift it then.
  bool Thin();
  // The values of point Index (Single or Double, before Finish), Z negated.
  void Values(std::size_t Index, double& X, double& Y, double& Z) const noexcept {
    if (cloud.form == CloudForm::Single) {
      const float* v = cloud.singles.data() + 3 * Index;
      X = v[0], Y = v[1], Z = v[2];
    } else {
      const double* v = cloud.doubles.data() + 3 * Index;
      X = v[0], Y = v[1], Z = v[2];
    }
  }

  // Changes the attributes of every point kept so far.
  void EditLooks(const std::function<void(ScenePoint&)>& Edit);
  void EditLook(std::size_t Index, const std::function<void(ScenePoint&)>& Edit);

  // The largest and smallest grid step of each axis so far (Grid only).
  std::int32_t Low(int Axis) const noexcept { return low[Axis]; }
  std::int32_t High(int Axis) const noexcept { return high[Axis]; }
  // The value of Step on grid axis Axis, Z negated as the cloud holds it.
  double GridValue(int Axis, std::int32_t Step) const noexcept {
    const double v = cloud.grid[std::size_t(Axis)](Step);
    return Axis == 2 ? -v : v;
  }

  // The cloud, placed by Axes (X, Y, and the negated Z). The builder is empty afterwards.
  CloudPoints Finish(const std::array<CentredAxis, 3>& Axes);

private:
  void addLook(const ScenePoint& Head) {
    if (Head.PenUp && cloud.count - cloud.groups.back() >= CloudPoints::BlockPoints)
      cloud.groups.push_back(cloud.count);
    if (cloud.count == 0) [[unlikely]]
      chooseLooks(Head.Has);
    if (!wide) {
      if (Head.Has == cloud.has) [[likely]] {
        cloud.words.push_back(compactWord(Head));
        ++cloud.count;
        return;
      }
      widenLooks();
    }
    cloud.wideWords.push_back(wideWord(Head));
    ++cloud.count;
  }
  std::uint32_t compactWord(const ScenePoint& Head) const noexcept {
    const std::uint32_t pen = std::uint32_t(Head.PenUp != 0) << 31;
    if (cloud.has & paColour)
      return pen | Head.Red | std::uint32_t(Head.Green) << 8 | std::uint32_t(Head.Blue) << 16;
    return pen | Head.Intensity | std::uint32_t(Head.Class) << 16;
  }
  static std::uint64_t wideWord(const ScenePoint& Head) noexcept;
  void chooseLooks(std::uint8_t Has) noexcept;
  void widenLooks();
  void widenToDoubles();
  void grow();

  CloudPoints cloud;
  std::vector<std::unique_ptr<BackHalfPrefault>> prefaults; // of the room reserved; before cloud goes
  std::size_t capacity = 0;
  bool wide = false; // attributes in wide words
  std::array<std::int32_t, 3> low{INT32_MAX, INT32_MAX, INT32_MAX};
  std::array<std::int32_t, 3> high{INT32_MIN, INT32_MIN, INT32_MIN};
};

// A cloud of points already placed, each decoding to exactly its ScenePoint.
CloudPoints CloudOfPoints(const PointSet& Points);

} // namespace stelvane
