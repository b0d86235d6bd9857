// A COPC hierarchy page is a list of 32-byte entries: the voxel key (level, x, y, z as 32-bit
// integers), the 64-bit offset of what the entry names, its byte size and its point count, which
// is -1 for an entry that names a further page (of that key's subtree) and 0 for an empty node.
#include "formats/CopcHierarchy.h"

#include <algorithm>
#include <limits>
#include <map>
#include <queue>
#include <set>
#include <string>

#include "formats/BinaryLoad.h"
#include "formats/FormatError.h"

namespace stelvane {

namespace {

constexpr std::size_t entrySize = 32;
// Every node starts with a whole record and codes the others in some bits each: a node that
// claims more points than this for each of its bytes is damaged (and would claim memory for them).
constexpr std::uint64_t mostPointsPerByte = 64;

} // namespace

TCopcHierarchy::TCopcHierarchy(TByteSource& Source, const TCopcInfo& Info) : source(Source) {
  readPage({TCopcKey{}, Info.RootOffset, Info.RootSize});
}

void TCopcHierarchy::readPage(const TPage& Page) {
  if (!pagesRead.insert(Page.Offset).second)
    return;
  const std::uint64_t fileSize = source.RandomAccessSize();
  if (Page.Size % entrySize != 0 || Page.Offset > fileSize || Page.Size > fileSize - Page.Offset)
    throw EFormatError("hierarchy", "a page lies outside the file or is not whole entries");
  std::string bytes(static_cast<std::size_t>(Page.Size), '\0');
  if (!source.ReadAt(Page.Offset, bytes.data(), bytes.size()))
    throw EFormatError("hierarchy", "the file ends inside a page");
  for (std::size_t at = 0; at < bytes.size(); at += entrySize) {
    const char* e = bytes.data() + at;
    const TCopcKey key{LoadLittle<std::int32_t>(e), LoadLittle<std::int32_t>(e + 4),
                        LoadLittle<std::int32_t>(e + 8), LoadLittle<std::int32_t>(e + 12)};
    const auto offset = LoadLittle<std::uint64_t>(e + 16);
    const auto size = LoadLittle<std::int32_t>(e + 24);
    const auto points = LoadLittle<std::int32_t>(e + 28);
    if (key.Level < 0 || size < 0 || offset > fileSize || std::uint64_t(size) > fileSize - offset)
      throw EFormatError("hierarchy", "an entry lies outside the file");
    if (points == -1)
      pending.push_back({key, offset, std::uint64_t(size)});
    else if (points > 0 && std::uint64_t(points) > mostPointsPerByte * std::uint64_t(size))
      throw EFormatError("hierarchy", "an entry claims more points than its bytes can hold");
    else if (points > 0)
      levels[key.Level].push_back({key, offset, std::uint32_t(size), std::uint32_t(points)});
    else if (points < -1)
      throw EFormatError("hierarchy", "an entry has " + std::to_string(points) + " points");
  }
}

std::vector<TCopcNode> TCopcHierarchy::NextLevel(std::int32_t Level) {
  for (;;) {
    const auto next = levels.upper_bound(Level);
    const std::int32_t candidate =
        next == levels.end() ? std::numeric_limits<std::int32_t>::max() : next->first;
    // A page holds its key's level and deeper ones: those that may hold nodes up to the
    // candidate are read first, and may bring a nearer level.
    std::vector<TPage> reading;
    std::erase_if(pending, [&](const TPage& Page) {
      if (Page.Key.Level > candidate)
        return false;
      reading.push_back(Page);
      return true;
    });
    if (reading.empty())
      return next == levels.end() ? std::vector<TCopcNode>{} : next->second;
    for (const TPage& page : reading)
      readPage(page);
  }
}

namespace {

// The nodes of a hierarchy level by level as a choice reaches them, each filed under its nearest
// ancestor that has points.
class TNodeTree {
public:
  explicit TNodeTree(TCopcHierarchy& Hierarchy) : hierarchy(Hierarchy) {}

  // The first level that has nodes: those without an ancestor.
  std::vector<TCopcNode> Roots() {
    readNext();
    return std::move(children[TCopcKey{-1, 0, 0, 0}]);
  }
  // The nodes under Key, reading the next level when it is not read yet.
  std::vector<TCopcNode> Children(const TCopcKey& Key) {
    while (deepest <= Key.Level && readNext()) {
    }
    const auto found = children.find(Key);
    return found == children.end() ? std::vector<TCopcNode>{} : std::move(found->second);
  }

private:
  bool readNext() {
    const std::vector<TCopcNode> nodes = hierarchy.NextLevel(deepest);
    if (nodes.empty()) {
      deepest = std::numeric_limits<std::int32_t>::max();
      return false;
    }
    deepest = nodes.front().Key.Level;
    for (const TCopcNode& node : nodes) {
      if (roots) {
        children[TCopcKey{-1, 0, 0, 0}].push_back(node);
        continue;
      }
      // Empty nodes are not listed, so an ancestor may be a few levels up; one further than any
      // file needs leaves the node unreachable, and a damaged hierarchy cannot make this long.
      TCopcKey above = node.Key;
      for (int up = 0; up < mostLevelsUp && above.Level >= 0; ++up) {
        above = {above.Level - 1, above.X >> 1, above.Y >> 1, above.Z >> 1};
        if (known.contains(above)) {
          children[above].push_back(node);
          break;
        }
      }
    }
    roots = false;
    for (const TCopcNode& node : nodes)
      known.insert(node.Key);
    return true;
  }

  static constexpr int mostLevelsUp = 8;

  TCopcHierarchy& hierarchy;
  std::int32_t deepest = -1;
  bool roots = true; // the level being read is the first
  std::set<TCopcKey> known;
  std::map<TCopcKey, std::vector<TCopcNode>> children;
};

} // namespace

std::vector<TCopcNode> ChooseNodes(TCopcHierarchy& Hierarchy, std::uint64_t Budget,
                                   const TNodePriority& Priority) {
  const TNodePriority priority =
      Priority ? Priority : [](const TCopcNode& Node) { return double(Node.Points); };
  // A candidate node, or (Open) a chosen one whose children are yet to be offered: none of them
  // can show larger than it does. Ties go to the one offered first.
  struct TCandidate {
    double Want;
    std::uint64_t Order;
    bool Open;
    TCopcNode Node;
    bool operator<(const TCandidate& Other) const noexcept {
      return Want != Other.Want ? Want < Other.Want : Order > Other.Order;
    }
  };
  std::priority_queue<TCandidate> queue;
  std::uint64_t offered = 0;
  TNodeTree tree(Hierarchy);
  std::vector<TCopcNode> chosen;
  std::uint64_t total = 0;
  for (const TCopcNode& root : tree.Roots()) {
    chosen.push_back(root);
    total += root.Points;
    queue.push({std::numeric_limits<double>::infinity(), offered++, true, root});
  }
  while (!queue.empty() && (Budget == 0 || total < Budget)) {
    const TCandidate top = queue.top();
    queue.pop();
    if (top.Open) {
      for (const TCopcNode& child : tree.Children(top.Node.Key))
        if (const double want = priority(child); want >= 0)
          queue.push({want, offered++, false, child});
    } else if (Budget == 0 || total + top.Node.Points <= Budget) {
      chosen.push_back(top.Node);
      total += top.Node.Points;
      queue.push({top.Want, offered++, true, top.Node});
    }
  }
  std::sort(chosen.begin(), chosen.end(),
            [](const TCopcNode& A, const TCopcNode& B) { return A.Offset < B.Offset; });
  return chosen;
}

} // namespace stelvane
