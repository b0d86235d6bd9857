#pragma once

#include "formats/OpenPointCloud.h"
#include "scene/ScenePoint.h"

#include <QObject>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace stelvane {

class TCopcStream;

// What became of one read: the points and how many of the file's they are, or the error that ended
// it; of a COPC file, the stream that reads more of its nodes.
struct OpenOutcome {
  CloudPoints Cloud;
  CloudCount Count;
  std::exception_ptr Error;
  std::shared_ptr<TCopcStream> Stream;
};

// Reads a point cloud on a worker thread and hands the outcome back on the GUI thread. One read
// is current at a time; starting another or cancelling drops the current one at once, while its
// thread winds down on its own.
class CloudOpener : public QObject {
  Q_OBJECT

public:
  // Of a COPC file a reader may give only the first picture and leave the stream in Stream.
  using Reader = std::function<CloudPoints(const std::string& FileName, int BitmapHeight,
                                           const OpenLimits& Limits, CloudCount& Count,
                                           const OpenProgress& Progress, std::shared_ptr<TCopcStream>& Stream)>;

  struct Progress {
    std::uint64_t Done = 0;
    std::uint64_t Total = 0;
  };

  explicit CloudOpener(QObject* Parent = nullptr);
  // Cancels every read and waits a moment for the readers to notice; a reader stuck in a system
  // call is left to finish on its own, so closing never hangs.
  ~CloudOpener() override;

  // Replaces the reader (tests use slow or failing ones); empty restores the program's: a COPC
  // file's root nodes and its stream, any other file by OpenCloud.
  void SetReader(Reader NewReader);
  // Starts reading FileName, cancelling the current read first.
  void Start(const std::string& FileName, int BitmapHeight, const OpenLimits& Limits = {});
  // Drops the current read: its outcome is never delivered.
  void Cancel();
  bool Busy() const noexcept { return current != nullptr; }
  // How far the current read has come, as its reader last told.
  Progress CurrentProgress() const;

  // Called on the GUI thread when the current read has ended, successfully or not.
  std::function<void(OpenOutcome Outcome)> OnFinished;

private:
  struct Job;
  struct Worker {
    std::shared_ptr<Job> Shared;
    std::thread Thread;
  };

  static void read(const std::shared_ptr<Job>& Shared, const Reader& Read, const std::string& FileName,
                   int BitmapHeight, OpenLimits Limits);
  void finish(const std::shared_ptr<Job>& Shared);

  Reader reader;
  std::shared_ptr<Job> current;
  std::vector<Worker> workers; // every thread not yet joined, the current one included
};

} // namespace stelvane
