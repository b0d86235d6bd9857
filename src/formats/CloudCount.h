#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace stelvane {

// What an open may keep of a file.
struct OpenLimits {
  std::uint64_t MaxPoints = 0; // 0: as many as memory holds
  // Of a COPC file, the nodes of about this many points, coarsest first (0: every node).
  std::uint64_t PointBudget = 0;
  // With a budget, how large a node's cube (file coordinates Min to Max) shows in the view, or
  // negative outside it: nodes the view shows, largest first, under the root. Empty: the
  // nodes of most points first.
  std::function<double(const double Min[3], const double Max[3])> NodeView = {};
  // Of a COPC file read by its nodes, the most bytes of decoded nodes kept (0: an eighth of the
  // memory available).
  std::uint64_t CacheBytes = 0;
};

// How many points a file held and how many an open kept of them.
struct CloudCount {
  std::uint64_t Shown = 0;
  std::uint64_t InFile = 0;
  std::uint64_t Step = 1; // a sample keeps every Step-th point of the file, the first included
  // The points are a COPC file's coarsest nodes, read for a point budget, not an even sample.
  bool ByNodes = false;

  // Only an evenly spread sample of the file was kept.
  bool Sampled() const noexcept { return Shown < InFile; }
};

// "312,000,000 of 1,020,000,000 points".
std::string SampleText(const CloudCount& Count);

} // namespace stelvane
