#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "formats/ByteSource.h"
#include "formats/CopcKey.h"
#include "formats/CopcInfo.h"

namespace stelvane {

// One node of points: its key and where its LAZ chunk lies in the file.
struct TCopcNode {
  TCopcKey Key;
  std::uint64_t Offset = 0;
  std::uint32_t Bytes = 0;
  std::uint32_t Points = 0;
};

// A COPC file's octree as its hierarchy pages tell it, read page by page as deeper levels are
// asked for: a first look reads the root page alone.
class TCopcHierarchy {
public:
  // Reads the root page from Source. Throws EFormatError with the place "hierarchy".
  TCopcHierarchy(TByteSource& Source, const TCopcInfo& Info);

  // The nodes with points on the next level after Level that has any (the first: after -1),
  // reading the pages that may hold them; empty past the deepest. Throws as the constructor does.
  std::vector<TCopcNode> NextLevel(std::int32_t Level);
  // Hierarchy pages read so far.
  std::size_t PagesRead() const noexcept { return pagesRead.size(); }

private:
  struct TPage {
    TCopcKey Key;
    std::uint64_t Offset;
    std::uint64_t Size;
  };
  void readPage(const TPage& Page);

  TByteSource& source;
  std::map<std::int32_t, std::vector<TCopcNode>> levels;
  std::vector<TPage> pending;
  std::set<std::uint64_t> pagesRead; // by offset: a page that names itself is read once
};

// How much a node is wanted: larger first; negative: not at all (outside the view).
using TNodePriority = std::function<double(const TCopcNode& Node)>;

// The nodes to draw for a budget of Budget points (0: no limit): from the root down, the wanted
// node of highest Priority (empty: of most points) first among the children of those chosen, each
// that still fits; the root's nodes even when they do not fit. A node is reached only through its
// parent, and a level's page is read only when a node above it is chosen. In file order.
std::vector<TCopcNode> ChooseNodes(TCopcHierarchy& Hierarchy, std::uint64_t Budget,
                                   const TNodePriority& Priority = {});

} // namespace stelvane
