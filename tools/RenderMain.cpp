// stelvane-render: the viewer's actions and draw from the command line, without a display.
#include "FramePattern.h"
#include "RenderOptions.h"
#include "app/PngFile.h"
#include "common/Errors.h"
#include "formats/OpenPointCloud.h"
#include "scene/Animation.h"
#include "scene/Generators.h"
#include "scene/PointDump.h"
#include "scene/PointImport.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <fstream>
#include <iostream>

namespace stelvane {
namespace {

constexpr const char* program = "stelvane-render: ";

void runAction(const RenderAction& Action, Scene& S) {
  switch (Action.What) {
  case RenderAction::Import:
    ImportPoints(Action.File, LocaleDecimalSeparator(), S.DataPoints, StereoRenderer::DefaultHeight);
    break;
  case RenderAction::Open: // the data set changes only once the whole file is read
    S.DataPoints = OpenPointCloud(Action.File, StereoRenderer::DefaultHeight);
    break;
  case RenderAction::RandomData:
    AddRandomData(S.DataPoints);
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
  }
}

bool writePicture(const TBitmap& Picture, const std::string& FileName) {
  try {
    WritePng(PictureImage(Picture), QString::fromLocal8Bit(FileName.c_str()));
    return true;
  } catch (const EPictureWriteError& error) {
    std::cerr << program << error.what() << '\n';
    return false;
  }
}

bool writeOutputs(const RenderOptions& Options, const Scene& S) {
  bool ok = true;
  if (!Options.OutputFile.empty()) {
    StereoRenderer renderer;
    renderer.Draw(S, Options.Settings);
    ok = writePicture(renderer.RedBitmap(), FramePattern(Options.OutputFile).Name(0)) && ok;
  }
  if (Options.DumpFile == "-") {
    WritePointDump(std::cout, S);
    ok = std::cout.flush().good() && ok;
  } else if (!Options.DumpFile.empty()) {
    std::ofstream file(Options.DumpFile, std::ios::binary);
    if (file)
      WritePointDump(file, S);
    if (!file.flush() || (file.close(), !file)) {
      std::cerr << program << "cannot write the points to '" << Options.DumpFile
                << "': " << std::strerror(errno) << '\n';
      ok = false;
    }
  }
  return ok;
}

// Runs every action, going on after a failed one as the viewer does after an error box.
int run(const RenderOptions& Options) {
  Scene scene;
  bool ok = true;
  for (const RenderAction& action : Options.Actions) {
    try {
      runAction(action, scene);
    } catch (const std::exception& error) {
      std::cerr << program << ErrorDisplayText(error) << '\n';
      ok = false;
    }
  }
  try {
    ok = writeOutputs(Options, scene) && ok;
  } catch (const std::exception& error) {
    std::cerr << program << error.what() << '\n';
    ok = false;
  }
  return ok ? 0 : 1;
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
    std::cerr << program << error.what() << "\n\n" << RenderUsage;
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
