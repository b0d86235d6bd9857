// The real viewer window (offscreen) with a COPC file of the generated 100-million-point tile,
// from disk and from a private nginx on a loopback port: the time to the first picture (the
// root), to the nodes of the first view, the pictures a second while it turns, the time to the
// full picture at rest, the resident memory, and the bytes a view zoomed 8 times into a corner
// fetches. "Before" opens it as the window did before it read COPC files by their octree: once,
// within the point limit (none: every point). The file is STELVANE_COPC_TILE, else
// /tmp/tile100m.copc.laz, made with `stelvane-render --open TILE.las --write FILE.copc.laz`.
#include "BenchTile.h"
#include "RunUntil.h"
#include "NginxServer.h"
#include "app/AppSettings.h"
#include "app/CloudStreamer.h"
#include "app/OpenController.h"
#include "app/StelvaneMain.h"
#include "formats/ByteSource.h"
#include "formats/CopcInfo.h"
#include "formats/InputBuffer.h"
#include "formats/LasHeader.h"
#include "formats/OpenPointCloud.h"
#include "formats/ViewedOpen.h"
#include "net/HttpSource.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace stelvane {
namespace {

std::string tileFile() {
  const char* named = std::getenv("STELVANE_COPC_TILE");
  const std::string file = named ? named : "/tmp/tile100m.copc.laz";
  return std::filesystem::exists(file) ? file : "";
}

// The longest the event loop was held by one event while the nodes of views came in.
double longestStall = 0;

// Waits until the view's nodes are in and shown.
double settle(TForm1& Form) {
  QElapsedTimer clock;
  clock.start();
  while ((clock.elapsed() < 200 || Form.Opening->Streamer().Loading()) && clock.elapsed() < 120000) {
    QElapsedTimer one;
    one.start();
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    longestStall = std::max(longestStall, double(one.nsecsElapsed()) / 1e9);
  }
  const double took = double(clock.nsecsElapsed()) / 1e9;
  bench::RunUntil([] { return false; }, 0.2);
  return took;
}

void copcWindow(benchmark::State& State, bool Remote, bool Before) {
  const std::string file = tileFile();
  if (file.empty()) {
    State.SkipWithError("no COPC tile: make one with stelvane-render --write");
    return;
  }
  const auto bytes = double(std::filesystem::file_size(file));
  // The settings a person has (a stereo format, a point limit) are not the bench's.
  QTemporaryDir settings;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
  for (auto _ : State) {
    std::unique_ptr<webtest::NginxServer> nginx;
    if (Remote)
      nginx = std::make_unique<webtest::NginxServer>(std::filesystem::path(file).parent_path());
    const std::string name = Remote ? nginx->Url(std::filesystem::path(file).filename()) : file;
    const auto served = [&] { return nginx ? double(nginx->BodyBytesServed()) : 0.0; };
    QElapsedTimer start; // as a start from the command line: the window, then the open
    start.start();
    TForm1 form;
    form.show();
    form.CheckBox1->setChecked(false);
    if (Before)
      form.Opening->Opener().SetReader([](const std::string& FileName, int BitmapHeight, const OpenLimits& Limits,
                                          CloudCount& Count, const OpenProgress& Progress,
                                          std::shared_ptr<TCopcStream>&) {
        return OpenCloud(FileName, BitmapHeight, OpenLimits{Limits.MaxPoints, Limits.MaxPoints}, Count, Progress);
      });
    const std::uint64_t residentBefore = bench::ResidentBytes();
    form.Opening->Open(QString::fromStdString(name));
    bench::RunUntil([&] { return form.Points.Cloud != nullptr; }, 600);
    State.counters["first_picture_s"] = double(start.nsecsElapsed()) / 1e9;
    State.counters["first_points"] = form.Points.Cloud ? double(form.Points.Cloud->Size()) : 0;
    if (!form.Points.Cloud) {
      State.SkipWithError("the file did not open");
      return;
    }
    if (!Before)
      State.counters["view_nodes_s"] = settle(form);
    State.counters["view_points"] = double(form.Points.Cloud->Size());
    State.counters["view_served_share"] = served() / bytes;
    State.counters["view_process_resident_MB"] = double(bench::ResidentBytes()) / 1e6;

    form.CheckBox1->setChecked(true); // turning
    bench::RunUntil([] { return false; }, 1);
    const long draws = form.Profile().Draws;
    const double turning = bench::RunUntil([] { return false; }, 4);
    State.counters["turning_frames_per_s"] = double(form.Profile().Draws - draws) / turning;
    // At rest: the nodes of the view (turned meanwhile) come, and the picture refines to all of them.
    form.CheckBox1->setChecked(false);
    QElapsedTimer rest;
    rest.start();
    if (!Before)
      settle(form);
    bench::RunUntil([&] { return form.Renderer->Complete(); }, 60);
    State.counters["full_picture_at_rest_s"] = double(rest.nsecsElapsed()) / 1e9;

    // 8 times into the south-west corner, an eighth of the way in.
    TFileSource source(file, {});
    TInputBuffer input(source);
    input.Fill(CopcProbeBytes);
    const TLasHeader header = ReadLasHeader(input);
    const double corner[3] = {header.Min[0] + (header.Max[0] - header.Min[0]) / 16,
                              header.Min[1] + (header.Max[1] - header.Min[1]) / 16,
                              (header.Min[2] + header.Max[2]) / 2};
    const double servedBefore = served();
    form.Points.Camera.PivotOn(form.Points.Cloud->PlaceFilePoint(corner[0], corner[1], corner[2]));
    form.Points.Camera.Zoom = 8;
    form.Button1->click();
    if (!Before)
      State.counters["corner_nodes_s"] = settle(form);
    State.counters["corner_points"] = double(form.Points.Cloud->Size());
    State.counters["corner_served_share"] = (served() - servedBefore) / bytes;
    State.counters["all_served_share"] = served() / bytes;
    State.counters["resident_MB"] = double(bench::ResidentBytes() - residentBefore) / 1e6;
    State.counters["process_resident_MB"] = double(bench::ResidentBytes()) / 1e6;
    State.counters["longest_event_s"] = longestStall;
    if (nginx && !Before) { // the corner view opened afresh: what a view alone fetches
      KeepRecent(nullptr);
      const double freshBefore = served();
      const TViewToOpen cornerView{form.CurrentSettings(), form.Renderer->Width(), form.Renderer->Height(),
                               [&](const std::shared_ptr<const CloudPoints>& Root) {
                                 CloudCamera camera;
                                 camera.PivotOn(Root->PlaceFilePoint(corner[0], corner[1], corner[2]));
                                 camera.Zoom = 8;
                                 return camera;
                               }};
      CloudCount count;
      OpenCloudForView(name, StereoRenderer::DefaultHeight, OpenLimits{0, form.Opening->Streamer().Budget()}, cornerView,
                       count);
      State.counters["corner_alone_served_share"] = (served() - freshBefore) / bytes;
    }
  }
}

void ViewerCopcFromDisk(benchmark::State& State) {
  copcWindow(State, false, false);
}
void ViewerCopcOverHttp(benchmark::State& State) {
  copcWindow(State, true, false);
}
void ViewerCopcFromDiskBefore(benchmark::State& State) {
  copcWindow(State, false, true);
}
void ViewerCopcOverHttpBefore(benchmark::State& State) {
  copcWindow(State, true, true);
}
BENCHMARK(ViewerCopcFromDisk)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(ViewerCopcOverHttp)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(ViewerCopcFromDiskBefore)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(ViewerCopcOverHttpBefore)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace stelvane
