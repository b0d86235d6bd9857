#pragma once

#include <cstdint>
#include <limits>

namespace stelvane {

// Which points of a file to keep so that no more than a limit are kept, evenly spread over the
// whole file: every Step-th point in file order, the first one included. The step comes from the
// file's count where it is known; when the kept points reach the limit all the same, the step
// doubles and every other kept point must go. It also keeps to the room its owner has for points,
// asking for more before the kept points outgrow it.
class TPointSampler {
public:
  enum TChoice : std::uint8_t {
    scKeep, // keep the point
    scSkip, // pass it by
    scFull, // no room for it: the owner makes room (SetRoom) or lowers the limit, then asks Again
    scThin, // the step has doubled: the owner drops every other kept point (the first stays), then asks Again
  };

  static constexpr std::uint64_t NoLimit = std::numeric_limits<std::uint64_t>::max();

  // At most Limit points are kept (at least one); lowering it later is how memory that runs short
  // takes its share.
  void SetLimit(std::uint64_t Limit) noexcept;
  std::uint64_t Limit() const noexcept { return limit; }
  // The file holds about Count points: before the first point, this sets the step that keeps
  // no more than the limit of them.
  void Expect(std::uint64_t Count) noexcept;
  // The owner has room for Room kept points.
  void SetRoom(std::uint64_t Room) noexcept;

  // The choice for the next point of the file. While every point is kept, or between two kept
  // points of a sample, this is a single counter test.
  TChoice Next() noexcept {
    if (--countdown != 0) [[likely]]
      return run;
    return choose();
  }
  // The choice for the same point again, after scFull or scThin was answered.
  TChoice Again() noexcept { return choose(); }

  std::uint64_t Step() const noexcept { return step; }
  std::uint64_t Kept() const noexcept {
    return run == scKeep && countdown > 1 ? kept - (countdown - 1) : kept;
  }
  // The points the file has shown so far, one waiting for Again included.
  std::uint64_t Seen() const noexcept { return last + 1 - countdown; }

private:
  TChoice choose() noexcept;
  void rearm(std::uint64_t Next) noexcept;
  void refresh() noexcept;

  std::uint64_t limit = NoLimit;
  std::uint64_t room = 0;
  std::uint64_t step = 1;
  std::uint64_t kept = 0; // once the current run is over: the run's points are counted ahead
  // The index of the point that next needs choose(), and how many points until it, that one
  // included; every point before it gets the run's choice.
  std::uint64_t last = 0;
  std::uint64_t countdown = 1;
  TChoice run = scKeep;
};

} // namespace stelvane
