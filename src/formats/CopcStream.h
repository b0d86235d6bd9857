#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "formats/CloudCount.h"
#include "formats/CopcHierarchy.h"
#include "formats/OpenProgress.h"
#include "scene/CloudPoints.h"

namespace stelvane {

class TByteSource;
class TCopcReader;
class TInputBuffer;

// A COPC file kept open while its cloud is shown: the source and reader, and the nodes decoded so
// far (in the reader's cache), from which a cloud of any chosen nodes is built. Every cloud it
// builds is placed by the header's bounds, so that a camera aimed at one fits them all. One
// thread uses it at a time; its calls take turns.
class TCopcStream {
public:
  // The least the cache keeps, whatever the setting: a view is built of the nodes it holds, so it
  // must hold a node (those of COPC files have some hundred thousand points).
  static constexpr std::uint64_t MinCacheBytes = std::uint64_t(64) << 20;

  // Opens FileName (a path or an http:// or https:// address) when it is a COPC file that can be
  // read at any place; null when it is some other file. Decoded nodes are kept up to CacheBytes
  // (0: an eighth of the memory available), and no less than MinCacheBytes. Throws as OpenCloud does.
  static std::shared_ptr<TCopcStream> Open(const std::string& FileName, std::uint64_t CacheBytes);
  ~TCopcStream();

  std::uint64_t PointsInFile() const noexcept;
  // How many bytes of decoded nodes the cache keeps at most, and how many points that is.
  std::uint64_t CacheBytes() const noexcept { return cacheBytes; }
  std::uint64_t CachePoints() const noexcept;
  // The file's cube of node Key, in file coordinates.
  void Cube(const TCopcKey& Key, double Min[3], double Max[3]) const noexcept;

  // The nodes of about Budget points a view wants (see ChooseNodes), without those that failed
  // to load before.
  std::vector<TCopcNode> Choose(std::uint64_t Budget, const TNodePriority& Priority);
  // Decodes those of Nodes not yet kept. A node that cannot be read is tried twice more, then
  // left out from now on, and Warn is told (once for the stream) how many were. Progress
  // (between batches of nodes) false cancels with EOpenCancelled.
  void Load(const std::vector<TCopcNode>& Nodes, const OpenProgress& Progress, const OpenWarning& Warn);
  // Whether node Key is decoded and kept.
  bool Holds(const TCopcKey& Key);
  // The cloud of those of Nodes that are kept, for a bitmap BitmapHeight high; Count says how
  // many points of the file it shows. Throws EFormatError when none is kept.
  CloudPoints Build(const std::vector<TCopcNode>& Nodes, int BitmapHeight, CloudCount& Count);

private:
  TCopcStream(std::shared_ptr<TByteSource> Source, std::uint64_t CacheBytes);

  std::shared_ptr<TByteSource> source;
  std::unique_ptr<TInputBuffer> input;
  std::unique_ptr<TCopcReader> reader;
  std::uint64_t cacheBytes;
  std::recursive_mutex turn; // a build may come from inside a load's progress
  std::set<TCopcKey> failed; // guarded by turn
  bool warned = false;       // guarded by turn
};

// The root node(s) of Stream's file as a cloud: its first picture.
CloudPoints RootCloud(TCopcStream& Stream, int BitmapHeight, CloudCount& Count);

} // namespace stelvane
