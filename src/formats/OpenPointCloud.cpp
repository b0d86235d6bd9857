#include "formats/OpenPointCloud.h"

#include <algorithm>
#include <filesystem>
#include <new>

#include "formats/ByteSource.h"
#include "formats/CopcInfo.h"
#include "formats/CopcReader.h"
#include "formats/DelimitedText.h"
#include "formats/FormatError.h"
#include "formats/GzipSource.h"
#include "formats/InputBuffer.h"
#include "formats/LasReader.h"
#include "formats/PlyReader.h"
#include "formats/PointCollector.h"
#include "net/HttpSource.h"
#include "net/WebAddress.h"

namespace stelvane {

namespace {

enum class TFormat : std::uint8_t { fmText, fmPly, fmLas };

// Deflate packs at most 1032 bytes into one.
constexpr std::uint64_t deflateLimit = 1032;

std::string lowerCase(std::string Text) {
  std::transform(Text.begin(), Text.end(), Text.begin(),
                 [](char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; });
  return Text;
}

// The format of a stream that starts with Data, in a file whose name ends with Extension.
TFormat findFormat(std::string_view Data, const std::string& Extension) {
  if (Data.starts_with("ply\n") || Data.starts_with("ply\r"))
    return TFormat::fmPly;
  if (Data.starts_with("LASF"))
    return TFormat::fmLas;
  if (Extension == ".ply")
    return TFormat::fmPly;
  if (Extension == ".las" || Extension == ".laz")
    return TFormat::fmLas;
  return TFormat::fmText;
}

void readPoints(TFormat Format, TInputBuffer& Input, const TSourceSize& Size, TPointCollector& Points,
                const OpenWarning& Warn) {
  switch (Format) {
  case TFormat::fmText:
    ReadDelimitedText(Input, Size, Points);
    break;
  case TFormat::fmPly:
    ReadPly(Input, Size, Points, Warn);
    break;
  case TFormat::fmLas:
    ReadLas(Input, Size, Points);
    break;
  }
}

CloudPoints readCopc(TByteSource& Source, TInputBuffer& Input, int BitmapHeight, const OpenLimits& Limits,
                     CloudCount& Count, const OpenProgress& Progress, const OpenWarning& Warn) {
  TPointCollector points(Limits.MaxPoints);
  const std::uint64_t inFile = ReadCopc(Source, Input, Limits, points, Progress, Warn);
  Count = points.Count();
  Count.ByNodes = Count.InFile < inFile;
  Count.InFile = inFile;
  return points.Finish(BitmapHeight);
}

// The points of the stream Input reads (from its start, at least 4 bytes in the window), Size
// bytes (0: not known) of a file named Path, into Points.
void readInto(TInputBuffer& Input, std::uint64_t Size, const std::filesystem::path& Path,
              TPointCollector& Points, const OpenWarning& Warn) {
  std::string extension = lowerCase(Path.extension().string());
  TSourceSize size;
  if (Size != 0)
    size = {Size, Size};
  if (!TGzipSource::Starts(Input.Data())) {
    readPoints(findFormat(Input.Data(), extension), Input, size, Points, Warn);
    return;
  }
  if (extension == ".gz")
    extension = lowerCase(Path.stem().extension().string());
  TGzipSource inflated(Input);
  TInputBuffer inner(inflated);
  inner.Fill(TInputBuffer::Capacity);
  TSourceSize innerSize;
  if (Size != 0 && Size <= innerSize.Most / deflateLimit)
    innerSize.Most = Size * deflateLimit;
  // The ratio of the first block, for the readers' first guess of the number of points.
  if (Size != 0 && Input.Consumed() != 0)
    innerSize.Expected =
        static_cast<std::uint64_t>(static_cast<double>(inner.Data().size()) /
                                   static_cast<double>(Input.Consumed()) * static_cast<double>(Size));
  readPoints(findFormat(inner.Data(), extension), inner, innerSize, Points, Warn);
}

// The cloud in Source, a stream of Size bytes (0: not known) from a file named Path. A COPC file is
// read by its nodes when Remote or for a budget; a whole local one as any LAZ file, chunk after chunk.
CloudPoints readStream(TByteSource& Source, std::uint64_t Size, const std::filesystem::path& Path,
                       bool Remote, int BitmapHeight, const OpenLimits& Limits, CloudCount& Count,
                       const OpenProgress& Progress, const OpenWarning& Warn) {
  TInputBuffer input(Source);
  input.Fill(4);
  if ((Remote || Limits.PointBudget != 0) && Source.RandomAccessSize() != 0 &&
      input.Data().starts_with("LASF")) {
    input.Fill(CopcProbeBytes);
    if (IsCopc(input.Data()))
      return readCopc(Source, input, BitmapHeight, Limits, Count, Progress, Warn);
  }
  TPointCollector points(Limits.MaxPoints);
  readInto(input, Size, Path, points, Warn);
  Count = points.Count();
  return points.Finish(BitmapHeight);
}

} // namespace

void ReadPointFile(const std::string& FileName, TPointCollector& Points, const OpenProgress& Progress,
                   const OpenWarning& Warn) {
  TFileSource file(FileName, Progress);
  TInputBuffer input(file);
  input.Fill(4);
  readInto(input, file.Size(), FileName, Points, Warn);
}

namespace {

// A COPC file on a web server is read by its nodes; any other file is fetched whole first.
CloudPoints openWeb(const std::string& Url, int BitmapHeight, const OpenLimits& Limits, CloudCount& Count,
                    const OpenProgress& Progress, const OpenWarning& Warn) {
  std::shared_ptr<THttpSource> remote = TakeRecent(Url);
  if (!remote)
    remote = std::make_shared<THttpSource>(Url);
  if (IsCopc(remote->Head())) {
    CloudPoints cloud = readStream(*remote, remote->RandomAccessSize(), WebFileName(Url), true, BitmapHeight,
                                   Limits, Count, Progress, Warn);
    KeepRecent(std::move(remote));
    return cloud;
  }
  THttpClient client;
  TMemorySource whole(DownloadWhole(Url, Progress, client), 0);
  const std::uint64_t size = whole.RandomAccessSize();
  if (IsCopc(std::string_view(whole.Data())))
    throw EHttpError(Url, "the server ignores range requests, which a COPC file needs");
  return readStream(whole, size, WebFileName(Url), false, BitmapHeight, Limits, Count, Progress, Warn);
}

CloudPoints openFile(const std::string& FileName, int BitmapHeight, const OpenLimits& Limits,
                     CloudCount& Count, const OpenProgress& Progress, const OpenWarning& Warn) {
  if (IsWebAddress(FileName))
    return openWeb(FileName, BitmapHeight, Limits, Count, Progress, Warn);
  TFileSource file(FileName, Progress);
  return readStream(file, file.Size(), FileName, false, BitmapHeight, Limits, Count, Progress, Warn);
}

} // namespace

CloudPoints OpenCloud(const std::string& FileName, int BitmapHeight, const OpenProgress& Progress,
                      const OpenWarning& Warn) {
  CloudCount count;
  return OpenCloud(FileName, BitmapHeight, OpenLimits{}, count, Progress, Warn);
}

PointSet OpenPointCloud(const std::string& FileName, int BitmapHeight, const OpenProgress& Progress,
                        const OpenWarning& Warn) {
  return OpenCloud(FileName, BitmapHeight, Progress, Warn).Decoded();
}

PointSet OpenPointCloud(const std::string& FileName, int BitmapHeight, const OpenLimits& Limits,
                        CloudCount& Count, const OpenProgress& Progress, const OpenWarning& Warn) {
  return OpenCloud(FileName, BitmapHeight, Limits, Count, Progress, Warn).Decoded();
}

CloudPoints OpenCloud(const std::string& FileName, int BitmapHeight, const OpenLimits& Limits,
                      CloudCount& Count, const OpenProgress& Progress, const OpenWarning& Warn) {
  const std::string name = NameInMessages(FileName);
  OpenWarning named;
  if (Warn)
    named = [&](const std::string& Message) { Warn(name + ": " + Message); };
  try {
    return openFile(FileName, BitmapHeight, Limits, Count, Progress, named);
  } catch (...) {
    RethrowNamed(FileName);
  }
}

std::string NameInMessages(const std::string& FileName) {
  const std::string shown = std::filesystem::path(FileName).filename().string();
  return shown.empty() || IsWebAddress(FileName) ? FileName : shown;
}

void RethrowNamed(const std::string& FileName) {
  try {
    throw;
  } catch (const EOpenCancelled&) {
    throw;
  } catch (const EHttpError&) {
    throw; // names its address already
  } catch (const EStelvaneError& error) {
    throw EStelvaneError(NameInMessages(FileName) + ": " + error.what());
  } catch (const std::bad_alloc&) {
    throw EStelvaneError(NameInMessages(FileName) + ": " + EOutOfMemory().what());
  }
}

} // namespace stelvane
