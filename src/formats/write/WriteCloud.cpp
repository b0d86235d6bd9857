#include "formats/write/WriteCloud.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <sys/stat.h>

#include "common/ReplacingFile.h"
#include "formats/FormatError.h"
#include "formats/write/CopcWriter.h"
#include "formats/write/LasWriter.h"
#include "formats/write/LazWriter.h"
#include "formats/write/RecordSource.h"
#include "net/WebAddress.h"

namespace stelvane {

namespace {

bool endsWith(const std::string& Name, const std::string& Ending) {
  if (Name.size() < Ending.size())
    return false;
  return std::equal(Ending.rbegin(), Ending.rend(), Name.rbegin(),
                    [](char A, char B) { return A == (B >= 'A' && B <= 'Z' ? B - 'A' + 'a' : B); });
}

std::string shownName(const std::string& FileName) {
  const std::string name = std::filesystem::path(FileName).filename().string();
  return name.empty() ? FileName : name;
}

// Refuses to write over the input under any of its names (links, other paths).
void refuseInput(const std::string& In, const std::string& Out) {
  struct stat input {
  }, output{};
  if (stat(In.c_str(), &input) == 0 && stat(Out.c_str(), &output) == 0 && input.st_dev == output.st_dev &&
      input.st_ino == output.st_ino)
    throw EStelvaneError("cannot write '" + Out + "': it is the file being read");
}

void writeAll(TRecordSource& Source, const std::string& Out, TWriteKind Kind, const TWriteOptions& Options) {
  TReplacingFile file(Out);
  if (Kind == TWriteKind::wkCopc) {
    WriteCopc(Source, file, Options.Threads, Options.Progress);
  } else {
    std::unique_ptr<TPointWriter> writer;
    if (Kind == TWriteKind::wkLas)
      writer = std::make_unique<TLasWriter>(file, Source.Header());
    else
      writer = std::make_unique<TLazWriter>(file, Source.Header(), Options.Threads);
    Source.Read(*writer, Options.Progress);
    writer->Finish();
  }
  // A cancel that came after the last read still leaves nothing.
  if (Options.Progress && !Options.Progress(1, 1))
    throw EOpenCancelled();
  file.Commit();
}

} // namespace

TWriteKind WriteKindOf(const std::string& FileName) {
  if (endsWith(FileName, ".copc.laz"))
    return TWriteKind::wkCopc;
  if (endsWith(FileName, ".laz"))
    return TWriteKind::wkLaz;
  if (endsWith(FileName, ".las"))
    return TWriteKind::wkLas;
  throw EStelvaneError("cannot write '" + FileName + "': the name must end in .las, .laz or .copc.laz");
}

void WriteCloud(const std::string& In, const std::string& Out, const TWriteOptions& Options) {
  const TWriteKind kind = WriteKindOf(Out);
  // The records are read from a file at hand; a COPC file on a server is never read whole.
  if (IsWebAddress(In))
    throw EStelvaneError(In + ": a file on a web server cannot be saved, only one on disk");
  refuseInput(In, Out);
  std::unique_ptr<TRecordSource> source;
  try {
    source = OpenRecords(In, {Options.Scale, Options.Threads}, Options.Progress);
  } catch (const EOpenCancelled&) {
    throw;
  } catch (const EStelvaneError& error) {
    throw EStelvaneError(shownName(In) + ": " + error.what());
  }
  try {
    writeAll(*source, Out, kind, Options);
  } catch (const EFormatError& error) {
    throw EStelvaneError(shownName(In) + ": " + error.what());
  } catch (const EInOutError& error) {
    throw EStelvaneError(shownName(In) + ": " + error.what());
  } catch (const std::bad_alloc&) {
    throw EStelvaneError("cannot write '" + Out + "': " + EOutOfMemory().what());
  }
}

} // namespace stelvane
