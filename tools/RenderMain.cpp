// stelvane-render: the viewer's actions and draw from the command line, without a display.
#include "CloudWriting.h"
#include "FramePattern.h"
#include "RenderOptions.h"
#include "TerminalText.h"
#include "app/PngFile.h"
#include "common/Errors.h"
#include "formats/OpenPointCloud.h"
#include "formats/PointDetailsText.h"
#include "formats/PointImport.h"
#include "formats/ViewedOpen.h"
#include "scene/Animation.h"
#include "scene/Generators.h"
#include "scene/PointDump.h"
#include "scene/ScenePicker.h"
#include "scene/StereoLayout.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace stelvane {
namespace {

constexpr const char* program = "stelvane-render: ";

// An error, or a note such as that only a sample of a file is shown, on standard error in one
// line; what it quotes from files and arguments may hold any byte.
void printMessage(const std::string& Message) {
  std::cerr << program << TerminalText(Message) << '\n';
}

// Something read past instead of refused: the run goes on and still succeeds.
void printWarning(const std::string& Message) {
  std::cerr << program << "warning: " << TerminalText(Message) << '\n';
}

// The first view of a cloud just opened, as the options ask.
void viewCloud(const CloudViewOptions& Options, Scene& S) {
  CloudCamera& camera = S.Camera;
  camera.Exaggeration = Options.Exaggeration;
  if (Options.View)
    camera.Turn = AnglesOf(*Options.View).Turn;
  if (Options.Pivot) {
    const std::array<double, 3>& p = *Options.Pivot;
    camera.PivotOn(S.Cloud->PlaceFilePoint(p[0], p[1], p[2]));
  }
  camera.Zoom = Options.Zoom;
}

// The viewer's state between actions: its scene and its renderer, which carries the pens and the
// last picture from draw to draw.
struct Viewer {
  Viewer(int Width, int Height, int Threads) : Renderer(Width, Height, Threads) {}

  Scene Points;
  StereoRenderer Renderer;
  bool PictureCurrent = false; // the last action drew the picture --output writes
  int FramesWritten = 0;       // animated frames written through a numbered --output
  bool FramesFailed = false;   // a frame could not be written: the rest are not tried
  std::string CloudFile;       // the opened cloud's file
  std::uint64_t CloudStep = 1; // and which of its points the cloud keeps
  bool CloudByNodes = false;   // it holds a COPC file's nodes read for the point budget
  ScenePicker Picker;
};

// A draw, or an animation step with Turn: with a point budget, of what the window draws of that
// view while it moves; of every point without one, or where the budget chose the file's nodes.
void draw(const RenderOptions& Options, Viewer& V, bool Turn) {
  if (Options.PointBudget == 0 || V.CloudByNodes || !V.Points.Cloud) {
    Turn ? V.Renderer.Step(V.Points, Options.Settings) : V.Renderer.Draw(V.Points, Options.Settings);
    return;
  }
  const auto budget = std::size_t(std::min<std::uint64_t>(Options.PointBudget, SIZE_MAX));
  Turn ? V.Renderer.Step(V.Points, Options.Settings, budget)
       : V.Renderer.Draw(V.Points, Options.Settings, budget);
}

// Opens File into the data set, saying so when only a sample of its points could be kept; a COPC
// file for a point budget as the view its camera will have needs it.
void openCloud(const std::string& File, const RenderOptions& Options, Viewer& V) {
  CloudCount count;
  Scene& S = V.Points;
  const TViewToOpen view{Options.Settings, StereoRenderer::DefaultWidth, StereoRenderer::DefaultHeight,
                         [&](const std::shared_ptr<const CloudPoints>& Cloud) {
                           S.SetCloud(Cloud);
                           viewCloud(Options.CloudView, S);
                           return S.Camera;
                         }};
  OpenLimits limits{Options.MaxPoints, Options.PointBudget};
  limits.CacheBytes = Options.CacheMegabytes << 20;
  S.SetCloud(OpenCloudForView(File, StereoRenderer::DefaultHeight, limits, view, count, printWarning));
  V.CloudFile = File;
  V.CloudStep = count.ByNodes ? 0 : count.Step; // 0: the points are not in the file's order
  V.CloudByNodes = count.ByNodes;
  viewCloud(Options.CloudView, S);
  if (count.Sampled()) {
    const std::string name = std::filesystem::path(File).filename().string();
    printMessage((name.empty() ? File : name) + ": showing " + SampleText(count) +
                 (count.ByNodes ? " (the nodes of its octree in view)" : " (an evenly spread sample)"));
  }
}

// The file's details of the point a click at Place picks.
std::optional<PointDetails> pickAt(const RenderOptions& Options, Viewer& V, double Column, double Row) {
  const auto picked =
      V.Picker.Pick(V.Points, Options.Settings, V.Renderer.Width(), V.Renderer.Height(), Column, Row);
  if (!picked)
    return std::nullopt;
  return ReadPointDetails(V.CloudFile, *V.Points.Cloud, picked->Index, V.CloudStep);
}

// The lines of --pick and --measure, in the order given.
void printPicks(const RenderOptions& Options, Viewer& V) {
  for (const auto& at : Options.Picks) {
    const auto point = pickAt(Options, V, at[0], at[1]);
    std::cout << (point ? PickLine(*point) : "no point") << '\n';
  }
  for (const auto& between : Options.Measures) {
    const auto from = pickAt(Options, V, between[0], between[1]);
    const auto to = from ? pickAt(Options, V, between[2], between[3]) : std::nullopt;
    if (!to) {
      std::cout << "no point\n";
      continue;
    }
    const double a[3] = {from->X, from->Y, from->Z}, b[3] = {to->X, to->Y, to->Z};
    std::cout << MeasureLine(Measure(a, b), std::max(from->Decimals, to->Decimals)) << '\n';
  }
}

bool writePicture(const TBitmap& Picture, const std::string& FileName);

// With a frame number in --output, every animated picture is a file of its own.
void writeFrame(const RenderOptions& Options, Viewer& V) {
  if (Options.OutputFile.empty() || V.FramesFailed)
    return;
  const FramePattern pattern(Options.OutputFile);
  if (!pattern.HasNumber())
    return;
  if (writePicture(V.Renderer.Picture(), pattern.Name(V.FramesWritten)))
    ++V.FramesWritten;
  else
    V.FramesFailed = true;
}

void runAction(const RenderAction& Action, const RenderOptions& Options, Viewer& V) {
  Scene& S = V.Points;
  V.PictureCurrent = false;
  switch (Action.What) {
  case RenderAction::Import:
    ImportPoints(Action.File, LocaleDecimalSeparator(), S, StereoRenderer::DefaultHeight);
    break;
  case RenderAction::Open: // the data set changes only once the whole file is read
    openCloud(Action.File, Options, V);
    break;
  case RenderAction::RandomData:
    AddRandomData(S.DataPoints);
    S.DropCloud();
    break;
  case RenderAction::UnitSphere:
    CreateUnitSphere(S.SpherePoints, StereoRenderer::DefaultHeight);
    break;
  case RenderAction::SpherePoints:
    AddSpherePoints(S.SpherePoints, Action.Count);
    break;
  case RenderAction::Rotate:
    for (int i = 0; i < Action.Count; ++i)
      TurnScene(S);
    break;
  case RenderAction::Animate:
    for (int i = 0; i < Action.Count; ++i) {
      draw(Options, V, true);
      writeFrame(Options, V);
    }
    V.PictureCurrent = Action.Count > 0;
    break;
  }
}

bool writePicture(const TBitmap& Picture, const std::string& FileName) {
  try {
    WritePng(PictureImage(Picture), QString::fromLocal8Bit(FileName.c_str()));
    return true;
  } catch (const EPictureWriteError& error) {
    printMessage(error.what());
    return false;
  }
}

bool writeOutputs(const RenderOptions& Options, Viewer& V) {
  const Scene& S = V.Points;
  bool ok = true;
  if (V.FramesFailed)
    ok = false;
  else if (!Options.OutputFile.empty() && V.FramesWritten == 0) {
    if (!V.PictureCurrent)
      draw(Options, V, false);
    ok = writePicture(V.Renderer.Picture(), FramePattern(Options.OutputFile).Name(0)) && ok;
  }
  printPicks(Options, V);
  if (Options.DumpFile == "-") {
    WritePointDump(std::cout, S, Options.CloudView.FileCoordinates);
    ok = std::cout.flush().good() && ok;
  } else if (!Options.DumpFile.empty()) {
    std::ofstream file(Options.DumpFile, std::ios::binary);
    if (file)
      WritePointDump(file, S, Options.CloudView.FileCoordinates);
    if (!file.flush() || (file.close(), !file)) {
      printMessage("cannot write the points to '" + Options.DumpFile + "': " + std::strerror(errno));
      ok = false;
    }
  }
  return ok;
}

// Runs every action, going on after a failed one as the viewer does after an error box.
int run(const RenderOptions& Asked) {
  // At another size the picture is scaled to fit as the 1200 x 800 one holds it.
  RenderOptions Options = Asked;
  const int width = Asked.Width > 0 ? Asked.Width : StereoRenderer::DefaultWidth;
  const int height = Asked.Height > 0 ? Asked.Height : StereoRenderer::DefaultHeight;
  Options.Settings.Zoom *= FitScale(width, height);
  // A conversion alone needs no scene: its file is read whole by the writer, not opened to show.
  if (!Options.WriteFile.empty() && Options.OutputFile.empty() && Options.DumpFile.empty())
    return WriteOpenedCloud(Options, printMessage) ? 0 : 1;
  bool written = Options.WriteFile.empty() || WriteOpenedCloud(Options, printMessage);
  Viewer viewer(width, height, Options.Threads);
  bool ok = true;
  for (const RenderAction& action : Options.Actions) {
    try {
      runAction(action, Options, viewer);
    } catch (const std::exception& error) {
      printMessage(ErrorDisplayText(error));
      ok = false;
    }
  }
  try {
    ok = writeOutputs(Options, viewer) && ok;
  } catch (const std::exception& error) {
    printMessage(error.what());
    ok = false;
  }
  return ok && written ? 0 : 1;
}

} // namespace
} // namespace stelvane

int main(int argc, char** argv) {
  using namespace stelvane;
  // The point import reads numbers with the user's decimal separator; nothing else uses the locale.
  std::setlocale(LC_ALL, "");
  RenderOptions options;
  try {
    options = ParseRenderOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& error) {
    printMessage(error.what());
    std::cerr << '\n' << RenderUsage;
    return 2;
  }
  if (options.Help) {
    std::cout << RenderUsage;
    return 0;
  }
  if (options.Version) {
    std::cout << "stelvane-render " STELVANE_VERSION "\n";
    return 0;
  }
  return run(options);
}
