#include "formats/PointSampler.h"

#include <algorithm>

namespace stelvane {

void TPointSampler::SetLimit(std::uint64_t Limit) noexcept {
  limit = std::max<std::uint64_t>(Limit, 1);
  refresh();
}

void TPointSampler::SetRoom(std::uint64_t Room) noexcept {
  room = Room;
  refresh();
}

void TPointSampler::Expect(std::uint64_t Count) noexcept {
  if (Seen() != 0 || Count <= limit)
    return;
  step = Count / limit + (Count % limit != 0);
  refresh();
}

// Called for the point at index last, the one the countdown ran out on.
TPointSampler::TChoice TPointSampler::choose() noexcept {
  const std::uint64_t index = last;
  countdown = 0; // until decided, the point counts as seen
  if (index % step != 0) {
    rearm(index + 1);
    return scSkip;
  }
  if (kept >= limit) {
    step *= 2;
    kept = (kept + 1) / 2;
    return scThin;
  }
  if (kept >= room)
    return scFull;
  ++kept;
  rearm(index + 1);
  return scKeep;
}

// Sets the countdown from the point at index Next on: while every point is kept, up to the room
// or the limit; in a sample, up to the next multiple of the step.
void TPointSampler::rearm(std::uint64_t Next) noexcept {
  std::uint64_t length = 0;
  if (step == 1) {
    const std::uint64_t most = std::min(room, limit);
    length = most > kept ? most - kept : 0;
    kept += length;
    run = scKeep;
  } else {
    length = (step - Next % step) % step;
    run = scSkip;
  }
  last = Next + length;
  countdown = length + 1;
}

// A point waiting for Again is decided there; otherwise the countdown must follow a new limit or room.
void TPointSampler::refresh() noexcept {
  if (countdown != 0) {
    const std::uint64_t next = Seen();
    kept = Kept();
    rearm(next);
  }
}

} // namespace stelvane
