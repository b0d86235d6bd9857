#pragma once

#include "formats/CloudCount.h"
#include "scene/CloudCamera.h"
#include "scene/CloudPoints.h"
#include "scene/RenderSettings.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace stelvane {

class TCopcStream;
class TForm1;
struct TCopcNode;

// Reads a COPC cloud by its octree while it is shown: when the view comes to rest, the nodes it
// needs (inside both eyes' pictures, largest on screen first, within the point budget) are loaded
// on a worker thread, and the drawn cloud is rebuilt from the nodes loaded, in batches as they
// come, and swapped into the scene with the camera kept. A newer view supersedes an older load.
class CloudStreamer : public QObject {
  Q_OBJECT

public:
  // The points a view shows when no point limit is set: what a frame's sample and the memory of
  // an ordinary machine both bear.
  static constexpr std::uint64_t DefaultBudget = 4'000'000;
  // While the view keeps moving (Rotate), a new choice at most this often.
  static constexpr std::chrono::milliseconds MovingChoice{1500};
  // A view unchanged this long is at rest.
  static constexpr std::chrono::milliseconds Settle{100};
  // While nodes come in, the cloud is rebuilt at most this often.
  static constexpr std::chrono::milliseconds Batch{150};

  explicit CloudStreamer(TForm1& Form);
  // Stops the load going on and waits a moment for it; a load stuck in a request is left to end
  // on its own, so closing never hangs.
  ~CloudStreamer() override;

  // The scene shows Stream's root cloud now; Name is what messages call the file.
  void Start(std::shared_ptr<TCopcStream> Stream, const std::string& Name);
  // The scene's cloud is no longer the stream's: nothing more is loaded or swapped in.
  void Stop();
  bool Streaming() const noexcept { return session != nullptr; }
  // Whether nodes are being chosen or loaded for a view.
  bool Loading() const noexcept;
  // Called at every tick of the animation timer; AtRest when nothing moves the view.
  void Follow(bool AtRest);
  // The points a view may show: the point limit, or DefaultBudget, within what the cache holds.
  std::uint64_t Budget() const;

  // On the GUI thread after a rebuilt cloud took the scene's place; Count tells how many of the
  // file's points it shows.
  std::function<void(const CloudCount& Count)> OnSwapped;

private:
  struct Session;
  struct View {
    CloudCamera Camera;
    RenderSettings Settings;
    int Width = 0;
    int Height = 0;
    bool operator==(const View& Other) const noexcept;
  };
  View currentView() const;
  void request(const View& Wanted);
  void swapIn(const std::shared_ptr<Session>& From, std::shared_ptr<const CloudPoints> Cloud, CloudCount Count,
              std::uint64_t Generation);
  static void work(std::shared_ptr<Session> Shared);
  static std::vector<TCopcNode> chooseFor(Session& S, const View& Wanted, std::uint64_t Budget);

  TForm1& form;
  std::shared_ptr<Session> session;
  std::vector<std::shared_ptr<Session>> retired; // stopped, their threads not yet joined
  const CloudPoints* shown = nullptr;             // the stream's cloud in the scene
  View seen;        // the view of the last tick
  View asked;       // the view last asked for
  bool askedAny = false;
  std::chrono::steady_clock::time_point seenSince{};
  std::chrono::steady_clock::time_point askedAt{};
  std::uint64_t shownGeneration = 0;
};

} // namespace stelvane
