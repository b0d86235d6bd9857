#include "formats/CopcReader.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <string>
#include <thread>

#include "common/AvailableMemory.h"
#include "common/ThreadPool.h"
#include "formats/FormatError.h"
#include "formats/laz/ChunkDecoder.h"

namespace stelvane {

namespace {

// Nodes are loaded in batches of about this many points, so that progress and cancelling are
// seen between them and memory stays bounded while all threads have nodes to work on.
constexpr std::uint64_t batchPoints = 1 << 20;
constexpr int attempts = 3;

std::string nodeName(const TCopcKey& Key) {
  return "node " + std::to_string(Key.Level) + "-" + std::to_string(Key.X) + "-" + std::to_string(Key.Y) +
         "-" + std::to_string(Key.Z);
}

} // namespace

std::uint64_t DefaultNodeCacheBytes() {
  return AvailableMemoryBytes() / 8;
}

TCopcReader::TCopcReader(TByteSource& Source, TInputBuffer& Input, std::uint64_t CacheBytes, int Threads)
    : source(Source), header(ReadLasHeader(Input)), cache(CacheBytes) {
  if (Source.RandomAccessSize() == 0)
    throw EFormatError("a COPC file needs to be read at any place");
  info = ReadCopcInfo(Source, header);
  record = ReadLaszipRecord(Input, header);
  MakeChunkDecoder(record, header.RecordLength); // refuses what cannot be decoded, before any node
  hierarchy = std::make_unique<TCopcHierarchy>(Source, info);
  const int threads =
      Threads > 0 ? Threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  pool = std::make_unique<ThreadPool>(threads);
  decoders.resize(static_cast<std::size_t>(threads));
}

TCopcReader::~TCopcReader() = default;

void TCopcReader::Load(const std::vector<TCopcNode>& Nodes, TLazPointSink& Sink, const OpenProgress& Progress,
                       const OpenWarning& Warn) {
  std::uint64_t points = 0, bytes = 0, bytesDone = 0;
  for (const TCopcNode& node : Nodes) {
    points += node.Points;
    bytes += node.Bytes;
  }
  Sink.Expect(points, bytes);
  std::size_t failed = 0;
  std::exception_ptr firstError;
  for (std::size_t first = 0; first < Nodes.size();) {
    if (Progress && !Progress(bytesDone, bytes))
      throw EOpenCancelled();
    std::size_t last = first;
    for (std::uint64_t batch = 0; last < Nodes.size() && (last == first || batch < batchPoints); ++last)
      batch += Nodes[last].Points;
    const std::size_t count = last - first;
    std::vector<TCopcNodeCache::TPoints> loaded(count);
    std::vector<std::exception_ptr> errors(count);
    std::atomic<std::size_t> next = 0;
    auto work = [&](int Part) {
      for (std::size_t i; (i = next++) < count;) {
        const TCopcNode& node = Nodes[first + i];
        if ((loaded[i] = cache.Find(node.Key)))
          continue;
        for (int attempt = 0; attempt < attempts && !loaded[i]; ++attempt) {
          try {
            auto& decoder = decoders[static_cast<std::size_t>(Part)];
            if (!decoder)
              decoder = MakeChunkDecoder(record, header.RecordLength);
            std::vector<std::uint8_t> data(node.Bytes);
            if (!source.ReadAt(node.Offset, reinterpret_cast<char*>(data.data()), data.size()))
              throw EFormatError(nodeName(node.Key), "the file ends inside it");
            auto decoded = std::make_shared<std::vector<TLazPoint>>(node.Points);
            try {
              decoder->Decode(data.data(), data.data() + data.size(), node.Points, decoded->data());
            } catch (const EFormatError& error) {
              throw EFormatError(nodeName(node.Key), error.what());
            }
            loaded[i] = decoded;
            cache.Keep(node.Key, loaded[i]);
          } catch (...) {
            errors[i] = std::current_exception();
          }
        }
      }
    };
    pool->Run(static_cast<int>(std::min<std::size_t>(count, static_cast<std::size_t>(pool->Size()))), work);
    for (std::size_t i = 0; i < count; ++i) {
      bytesDone += Nodes[first + i].Bytes;
      if (loaded[i]) {
        Sink.Take(*loaded[i]);
      } else {
        ++failed;
        if (!firstError)
          firstError = errors[i];
      }
    }
    first = last;
  }
  if (failed == Nodes.size() && firstError)
    std::rethrow_exception(firstError);
  if (failed > 0 && Warn) {
    std::string why;
    try {
      std::rethrow_exception(firstError);
    } catch (const std::exception& error) {
      why = error.what();
    }
    Warn(LeftOutText(failed, Nodes.size(), why));
  }
  if (Progress && !Progress(bytes, bytes))
    throw EOpenCancelled();
}

std::string LeftOutText(std::size_t Failed, std::size_t Of, const std::string& Why) {
  return std::to_string(Failed) + " of " + std::to_string(Of) + " nodes could not be read and are left out (" +
         Why + ")";
}

std::uint64_t ReadCopc(TByteSource& Source, TInputBuffer& Input, const OpenLimits& Limits,
                       TPointCollector& Points, const OpenProgress& Progress, const OpenWarning& Warn) {
  TCopcReader reader(Source, Input, Limits.CacheBytes != 0 ? Limits.CacheBytes : DefaultNodeCacheBytes());
  TNodePriority priority;
  if (Limits.NodeView)
    priority = [&](const TCopcNode& Node) {
      double min[3], max[3];
      NodeCube(reader.Info(), Node.Key.Level, Node.Key.X, Node.Key.Y, Node.Key.Z, min, max);
      return Limits.NodeView(min, max);
    };
  const std::vector<TCopcNode> nodes = ChooseNodes(reader.Hierarchy(), Limits.PointBudget, priority);
  if (Limits.PointBudget == 0) {
    std::uint64_t points = 0;
    for (const TCopcNode& node : nodes)
      points += node.Points;
    if (points != reader.Header().Count)
      throw EFormatError("hierarchy", "its nodes hold " + std::to_string(points) +
                                          " points, the header says " +
                                          std::to_string(reader.Header().Count));
  } else {
    Points.IncludeBounds(reader.Header().Min, reader.Header().Max);
  }
  const auto sink = MakeCollectingSink(reader.Header(), Points);
  reader.Load(nodes, *sink, Progress, Warn);
  return reader.Header().Count;
}

} // namespace stelvane
