#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/ByteSource.h"
#include "formats/CloudCount.h"
#include "formats/CopcHierarchy.h"
#include "formats/CopcInfo.h"
#include "formats/CopcNodeCache.h"
#include "formats/InputBuffer.h"
#include "formats/LasHeader.h"
#include "formats/OpenProgress.h"
#include "formats/PointCollector.h"
#include "formats/laz/LaszipRecord.h"
#include "formats/laz/LazReader.h"

namespace stelvane {

class ThreadPool;

// A COPC file read by its octree: the header, the info record and the hierarchy pages first, then
// only the nodes asked for, each fetched by its place and decoded on a pool of threads.
class TCopcReader {
public:
  // Reads the header and records from Input, which stands at the start of Source (a source with
  // random access). Decoded nodes are kept up to CacheBytes. Throws EFormatError.
  TCopcReader(TByteSource& Source, TInputBuffer& Input, std::uint64_t CacheBytes, int Threads = 0);
  ~TCopcReader();

  const TLasHeader& Header() const noexcept { return header; }
  const TCopcInfo& Info() const noexcept { return info; }
  TCopcHierarchy& Hierarchy() noexcept { return *hierarchy; }
  TCopcNodeCache& Cache() noexcept { return cache; }

  // Hands the points of Nodes to Sink, node after node. A node that cannot be read or decoded is
  // tried twice more, then left out, and Warn is told once how many were; when every node fails
  // the first one's error is thrown. Progress counts the nodes' bytes; false cancels.
  void Load(const std::vector<TCopcNode>& Nodes, TLazPointSink& Sink, const OpenProgress& Progress = {},
            const OpenWarning& Warn = {});

private:
  TByteSource& source;
  TLasHeader header;
  TCopcInfo info;
  TLaszipRecord record;
  std::unique_ptr<TCopcHierarchy> hierarchy;
  TCopcNodeCache cache;
  std::unique_ptr<ThreadPool> pool;
  std::vector<std::unique_ptr<TChunkDecoder>> decoders; // one per thread
};

// The message of a load that left Failed of Of nodes out, the first for the reason Why.
std::string LeftOutText(std::size_t Failed, std::size_t Of, const std::string& Why);

// The bytes of decoded nodes a reader keeps unless told otherwise: an eighth of the memory available.
std::uint64_t DefaultNodeCacheBytes();

// The points of the COPC file in Source (Input at its start) for Limits' budget (every point
// without one) and view into Points; returns how many points the file holds. With a budget the
// points are placed by the header's bounds, so that every choice of nodes places them alike.
// Nodes are kept in a cache of Limits.CacheBytes (0: DefaultNodeCacheBytes).
std::uint64_t ReadCopc(TByteSource& Source, TInputBuffer& Input, const OpenLimits& Limits,
                       TPointCollector& Points, const OpenProgress& Progress, const OpenWarning& Warn);

} // namespace stelvane
