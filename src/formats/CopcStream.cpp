#include "formats/CopcStream.h"

#include "formats/ByteSource.h"
#include "formats/CopcInfo.h"
#include "formats/CopcReader.h"
#include "formats/FormatError.h"
#include "formats/InputBuffer.h"
#include "formats/OpenPointCloud.h"
#include "formats/PointCollector.h"
#include "net/HttpSource.h"
#include "net/WebAddress.h"

#include <algorithm>
#include <filesystem>

namespace stelvane {

namespace {

// Takes decoded points nowhere: a load only fills the cache.
class TNoSink : public TLazPointSink {
public:
  void Expect(std::uint64_t, std::uint64_t) override {}
  void Take(std::span<const TLazPoint>) override {}
};

// The source of FileName when it holds a COPC file, else null (a web source is kept for the open
// that reads it whole).
std::shared_ptr<TByteSource> copcSource(const std::string& FileName) {
  if (IsWebAddress(FileName)) {
    auto remote = std::make_shared<THttpSource>(FileName);
    if (!IsCopc(remote->Head())) {
      KeepRecent(std::move(remote));
      return nullptr;
    }
    if (remote->RandomAccessSize() == 0)
      throw EHttpError(FileName, "the server ignores range requests, which a COPC file needs");
    return remote;
  }
  // Pipes and devices are read once as a stream, and a missing file gets the open's own message.
  std::error_code error;
  if (!std::filesystem::is_regular_file(FileName, error))
    return nullptr;
  auto file = std::make_shared<TFileSource>(FileName, OpenProgress{});
  std::string start(CopcProbeBytes, '\0');
  if (file->RandomAccessSize() < start.size() || !file->ReadAt(0, start.data(), start.size()) || !IsCopc(start))
    return nullptr;
  return file; // not read from yet: its stream stands at the start
}

} // namespace

std::shared_ptr<TCopcStream> TCopcStream::Open(const std::string& FileName, std::uint64_t CacheBytes) {
  try {
    std::shared_ptr<TByteSource> source = copcSource(FileName);
    if (!source)
      return nullptr;
    return std::shared_ptr<TCopcStream>(new TCopcStream(std::move(source), CacheBytes));
  } catch (...) {
    RethrowNamed(FileName);
  }
}

TCopcStream::TCopcStream(std::shared_ptr<TByteSource> Source, std::uint64_t CacheBytes)
    : source(std::move(Source)),
      cacheBytes(std::max(CacheBytes != 0 ? CacheBytes : DefaultNodeCacheBytes(), MinCacheBytes)) {
  // The reader takes the header from a stream at the file's start.
  input = std::make_unique<TInputBuffer>(*source);
  input->Fill(CopcProbeBytes);
  reader = std::make_unique<TCopcReader>(*source, *input, cacheBytes);
}

TCopcStream::~TCopcStream() = default;

std::uint64_t TCopcStream::PointsInFile() const noexcept {
  return reader->Header().Count;
}

std::uint64_t TCopcStream::CachePoints() const noexcept {
  return cacheBytes / sizeof(TLazPoint);
}

void TCopcStream::Cube(const TCopcKey& Key, double Min[3], double Max[3]) const noexcept {
  NodeCube(reader->Info(), Key.Level, Key.X, Key.Y, Key.Z, Min, Max);
}

std::vector<TCopcNode> TCopcStream::Choose(std::uint64_t Budget, const TNodePriority& Priority) {
  const std::lock_guard lock(turn);
  std::vector<TCopcNode> nodes = ChooseNodes(reader->Hierarchy(), Budget, Priority);
  std::erase_if(nodes, [&](const TCopcNode& Node) { return failed.contains(Node.Key); });
  return nodes;
}

bool TCopcStream::Holds(const TCopcKey& Key) {
  return reader->Cache().Find(Key) != nullptr;
}

void TCopcStream::Load(const std::vector<TCopcNode>& Nodes, const OpenProgress& Progress,
                       const OpenWarning& Warn) {
  const std::lock_guard lock(turn);
  std::vector<TCopcNode> missing;
  for (const TCopcNode& node : Nodes)
    if (!failed.contains(node.Key) && !Holds(node.Key))
      missing.push_back(node);
  if (missing.empty())
    return;
  std::string warning;
  TNoSink sink;
  try {
    reader->Load(missing, sink, Progress, [&](const std::string& Message) { warning = Message; });
  } catch (const EOpenCancelled&) {
    throw;
  } catch (const std::exception& error) { // every node failed
    warning = LeftOutText(missing.size(), missing.size(), error.what());
  }
  if (warning.empty())
    return;
  for (const TCopcNode& node : missing)
    if (!Holds(node.Key))
      failed.insert(node.Key);
  if (!warned && Warn) {
    warned = true;
    Warn(warning);
  }
}

CloudPoints TCopcStream::Build(const std::vector<TCopcNode>& Nodes, int BitmapHeight, CloudCount& Count) {
  const std::lock_guard lock(turn);
  std::vector<TCopcNode> kept;
  for (const TCopcNode& node : Nodes)
    if (Holds(node.Key))
      kept.push_back(node);
  TPointCollector points;
  points.IncludeBounds(reader->Header().Min, reader->Header().Max);
  const auto sink = MakeCollectingSink(reader->Header(), points);
  reader->Load(kept, *sink);
  Count = points.Count();
  Count.InFile = PointsInFile();
  Count.ByNodes = true;
  return points.Finish(BitmapHeight);
}

CloudPoints RootCloud(TCopcStream& Stream, int BitmapHeight, CloudCount& Count) {
  const std::vector<TCopcNode> root = Stream.Choose(1, {});
  Stream.Load(root, {}, {});
  return Stream.Build(root, BitmapHeight, Count);
}

} // namespace stelvane
