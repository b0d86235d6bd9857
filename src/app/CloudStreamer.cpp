#include "app/CloudStreamer.h"

#include "app/AppSettings.h"
#include "app/ErrorDisplay.h"
#include "app/PickController.h"
#include "app/StelvaneMain.h"
#include "common/Errors.h"
#include "formats/CopcStream.h"
#include "formats/FormatError.h"
#include "scene/ViewedBox.h"

#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace stelvane {

namespace {

// How long closing the window waits for a load before leaving it to end alone.
constexpr std::chrono::seconds StopWait{2};

std::vector<TCopcKey> keysOf(const std::vector<TCopcNode>& Nodes) {
  std::vector<TCopcKey> keys;
  keys.reserve(Nodes.size());
  for (const TCopcNode& node : Nodes)
    keys.push_back(node.Key);
  return keys;
}

} // namespace

// What one streamed file shares between its worker thread and the GUI thread.
struct CloudStreamer::Session {
  std::shared_ptr<TCopcStream> Stream;
  std::shared_ptr<const CloudPoints> Root; // places every cloud built alike
  std::string Name;
  int BitmapHeight = 0;
  std::atomic<bool> Busy{false};
  std::atomic<bool> Posted{false}; // a cloud is on its way to the GUI thread

  std::mutex Lock;
  std::condition_variable Wake;
  bool Stopping = false;            // guarded by Lock
  bool Ended = false;               // guarded by Lock
  std::uint64_t Wanted = 0;         // the generation of the view asked for, guarded by Lock
  View WantedView;                  // guarded by Lock
  std::uint64_t Budget = 0;         // guarded by Lock
  CloudStreamer* Receiver = nullptr; // guarded by Lock; null once the streamer let go
  std::thread Thread;

  // Hands Do to the receiver's thread, if there still is one.
  template <typename Call> void post(Call Do) {
    const std::lock_guard lock(Lock);
    if (CloudStreamer* receiver = Receiver)
      QMetaObject::invokeMethod(receiver, [receiver, Do] { Do(*receiver); }, Qt::QueuedConnection);
  }
  bool superseded(std::uint64_t Generation) {
    const std::lock_guard lock(Lock);
    return Stopping || Wanted != Generation;
  }
};

bool CloudStreamer::View::operator==(const View& Other) const noexcept {
  const RenderSettings &a = Settings, &b = Other.Settings;
  return Camera == Other.Camera && Width == Other.Width && Height == Other.Height && a.Tilt == b.Tilt &&
         a.EyeSpacing == b.EyeSpacing && a.ScreenDistance == b.ScreenDistance && a.Zoom == b.Zoom &&
         a.Stereo == b.Stereo;
}

CloudStreamer::CloudStreamer(TForm1& Form) : QObject(&Form), form(Form) {}

CloudStreamer::~CloudStreamer() {
  Stop();
  const auto deadline = std::chrono::steady_clock::now() + StopWait;
  for (const std::shared_ptr<Session>& old : retired) {
    std::unique_lock lock(old->Lock);
    const bool ended = old->Wake.wait_until(lock, deadline, [&] { return old->Ended; });
    lock.unlock();
    if (ended)
      old->Thread.join();
    else
      old->Thread.detach(); // holds its own share of the session, so nothing it touches goes away
  }
}

void CloudStreamer::Start(std::shared_ptr<TCopcStream> Stream, const std::string& Name) {
  Stop();
  std::erase_if(retired, [](const std::shared_ptr<Session>& Old) {
    const std::lock_guard lock(Old->Lock);
    if (Old->Ended)
      Old->Thread.join();
    return Old->Ended;
  });
  session = std::make_shared<Session>();
  session->Stream = std::move(Stream);
  session->Root = form.Points.Cloud;
  session->Name = Name;
  session->BitmapHeight = form.BitmapHeight();
  session->Receiver = this;
  shown = form.Points.Cloud.get();
  shownGeneration = 0;
  askedAny = false;
  session->Thread = std::thread(work, session);
  request(currentView()); // the first view needs no rest: it was just aimed
}

void CloudStreamer::Stop() {
  if (!session)
    return;
  {
    const std::lock_guard lock(session->Lock);
    session->Stopping = true;
    session->Receiver = nullptr;
  }
  session->Wake.notify_all();
  retired.push_back(std::move(session));
  session.reset();
  shown = nullptr;
}

bool CloudStreamer::Loading() const noexcept {
  return session && session->Busy.load();
}

std::uint64_t CloudStreamer::Budget() const {
  const std::uint64_t limit = PointLimitSetting();
  const std::uint64_t wanted = limit != 0 ? limit : DefaultBudget;
  return session ? std::min(wanted, session->Stream->CachePoints()) : wanted;
}

CloudStreamer::View CloudStreamer::currentView() const {
  return {form.Points.Camera, form.CurrentSettings(), form.Renderer->Width(), form.Renderer->Height()};
}

void CloudStreamer::Follow(bool AtRest) {
  if (!session)
    return;
  if (form.Points.Cloud.get() != shown) { // another cloud took its place
    Stop();
    return;
  }
  const View now = currentView();
  const auto time = std::chrono::steady_clock::now();
  if (!(now == seen)) {
    seen = now;
    seenSince = time;
  }
  if (askedAny && now == asked)
    return;
  if ((AtRest && time - seenSince >= Settle) || (!AtRest && time - askedAt >= MovingChoice))
    request(now);
}

void CloudStreamer::request(const View& Wanted) {
  asked = Wanted;
  askedAny = true;
  askedAt = std::chrono::steady_clock::now();
  {
    const std::lock_guard lock(session->Lock);
    ++session->Wanted;
    session->WantedView = Wanted;
    session->Budget = Budget();
    session->Busy = true;
  }
  session->Wake.notify_all();
}

void CloudStreamer::swapIn(const std::shared_ptr<Session>& From, std::shared_ptr<const CloudPoints> Cloud,
                           CloudCount Count, std::uint64_t Generation) {
  From->Posted = false;
  if (From != session || Generation < shownGeneration || form.Points.Cloud.get() != shown)
    return;
  shownGeneration = Generation;
  form.Points.Cloud = std::move(Cloud); // the camera stays: every cloud of the file is placed alike
  shown = form.Points.Cloud.get();
  form.Picking->CloudReplaced();
  if (OnSwapped)
    OnSwapped(Count);
  RunHandler([&] { form.Button1Click(); });
}

// The nodes View needs: inside both eyes' pictures, largest on screen first, within Budget.
std::vector<TCopcNode> CloudStreamer::chooseFor(Session& S, const View& Wanted, std::uint64_t Budget) {
  const CloudProjection projection(Wanted.Camera, Wanted.Settings, Wanted.Width, Wanted.Height);
  return S.Stream->Choose(Budget, [&](const TCopcNode& Node) {
    double min[3], max[3];
    S.Stream->Cube(Node.Key, min, max);
    return FileBoxOnScreen(*S.Root, projection, min, max, Wanted.Width, Wanted.Height);
  });
}

// On the worker thread: for each view asked for, chooses its nodes, loads those missing and hands
// the clouds built of them to the GUI thread.
void CloudStreamer::work(std::shared_ptr<Session> Shared) {
  Session& s = *Shared;
  std::uint64_t done = 0;
  std::vector<TCopcKey> shownKeys;
  bool told = false;
  for (;;) {
    View view;
    std::uint64_t generation = 0, budget = 0;
    {
      std::unique_lock lock(s.Lock);
      s.Wake.wait(lock, [&] { return s.Stopping || s.Wanted != done; });
      if (s.Stopping)
        break;
      done = generation = s.Wanted;
      view = s.WantedView;
      budget = s.Budget;
    }
    try {
      const std::vector<TCopcNode> nodes = chooseFor(s, view, budget);
      std::vector<TCopcKey> keys = keysOf(nodes);
      if (keys != shownKeys) {
        const auto handOver = [&] {
          CloudCount count;
          auto cloud = std::make_shared<const CloudPoints>(s.Stream->Build(nodes, s.BitmapHeight, count));
          s.Posted = true;
          shownKeys.clear(); // until the last hand-over, a cloud of some of the nodes shows
          s.post([Shared, cloud, count, generation](CloudStreamer& Streamer) {
            Streamer.swapIn(Shared, cloud, count, generation);
          });
        };
        auto last = std::chrono::steady_clock::now();
        s.Stream->Load(
            nodes,
            [&](std::uint64_t Done, std::uint64_t Total) {
              if (s.superseded(generation))
                return false;
              // A cloud still on its way is not followed by another: memory holds two at most.
              if (Done != 0 && Done < Total && !s.Posted && std::chrono::steady_clock::now() - last >= Batch) {
                handOver();
                last = std::chrono::steady_clock::now();
              }
              return true;
            },
            [&](const std::string& Message) {
              s.post([text = s.Name + ": " + Message](CloudStreamer&) {
                RunHandler([&] { throw EStelvaneError(text); });
              });
            });
        if (!s.superseded(generation)) { // else the newer view's cloud follows
          handOver();
          shownKeys = std::move(keys);
        }
      }
    } catch (const EOpenCancelled&) {
      // superseded by a newer view, or stopped
    } catch (const std::exception& error) {
      // Said once: the picture goes on with what it has, and later views may still load.
      if (!told)
        s.post([text = s.Name + ": " + error.what()](CloudStreamer&) {
          RunHandler([&] { throw EStelvaneError(text); });
        });
      told = true;
    }
    const std::lock_guard lock(s.Lock);
    if (s.Wanted == done)
      s.Busy = false;
  }
  const std::lock_guard lock(s.Lock);
  s.Ended = true;
  s.Wake.notify_all();
}

} // namespace stelvane
