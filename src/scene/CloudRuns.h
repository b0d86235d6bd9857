#pragma once

#include "scene/PointColours.h"

#include <cstddef>
#include <vector>

namespace stelvane {

class CloudPoints;
class ThreadPool;

// The runs of an opened cloud's stored points at three levels, blocks of BlockPoints, bundles of
// BundleBlocks blocks and groups of GroupBlocks blocks, with the bounding box of each in the coordinates the
// cloud stores (before any view's turn): the hierarchy a sampled draw chooses what the view shows from and a
// pick searches. Files keep nearby points together, so a view or a cursor meets few of the boxes. Also the
// ranges every point of the cloud spans for the colour modes, as a full draw finds them.
class CloudRuns {
public:
  static constexpr std::size_t BlockPoints = 256;
  static constexpr std::size_t BundleBlocks = 8;
  static constexpr std::size_t GroupBlocks = 64;

  struct Box {
    double Low[3];
    double High[3];
  };

  CloudRuns() = default;
  // Threads: null works on the caller's thread alone.
  explicit CloudRuns(const CloudPoints& Cloud, ThreadPool* Threads = nullptr);

  const std::vector<Box>& Blocks() const noexcept { return blocks; }
  const std::vector<Box>& Bundles() const noexcept { return bundles; }
  const std::vector<Box>& Groups() const noexcept { return groups; }
  // The smallest and largest Z, and the 2nd and 98th percentiles of the intensities of the points
  // that have one: all zero for a cloud without points (or without intensities).
  const ColourScales& Scales() const noexcept { return scales; }
  // The memory the runs take.
  std::size_t Bytes() const noexcept {
    return (blocks.capacity() + bundles.capacity() + groups.capacity()) * sizeof(Box);
  }

private:
  std::vector<Box> blocks;
  std::vector<Box> bundles;
  std::vector<Box> groups;
  ColourScales scales;
};

} // namespace stelvane
