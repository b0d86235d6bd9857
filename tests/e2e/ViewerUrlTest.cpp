// Opening a point cloud from a web server as a person does: Ctrl+Shift+O, the address typed into
// the real dialog, on a real X server, from a private nginx on a loopback port.
#include "LazTestData.h"
#include "NginxServer.h"
#include "ViewerSession.h"

#include "formats/CloudCount.h"
#include "formats/OpenPointCloud.h"
#include "formats/ViewedOpen.h"
#include "scene/StereoRenderer.h"

#include <X11/keysym.h>

namespace stelvane::e2e {
namespace {

constexpr int pointLimit = 500;

class OpenUrlWithCtrlShiftO : public ViewerSession {
protected:
  std::vector<std::string> ViewerArguments() override {
    WritePointLimit(pointLimit);
    return {};
  }
  const std::string file = LazTestFile("1.2-with-color.copc.laz");
  webtest::NginxServer nginx{std::filesystem::path(file).parent_path()};
};

// A COPC file by the nodes its first view needs within the point limit: the title says how much
// of the file shows and the picture is what the same open of the file for that view gives.
TEST_F(OpenUrlWithCtrlShiftO, TheTypedAddressShowsWhatTheFileShows) {
  StopRotating();
  X().PressKey(XK_o, true, true);
  WaitForWindow("Open URL");
  X().TypeText(nginx.Url("1.2-with-color.copc.laz"));
  X().PressKey(XK_Return);
  ASSERT_TRUE(WaitUntilGone("Open URL"));
  // The first view's nodes, largest on screen first.
  RenderSettings firstView;
  firstView.Tilt = -30;
  firstView.Colour = ColourMode::Rgb;
  const TViewToOpen view{firstView, StereoRenderer::DefaultWidth, StereoRenderer::DefaultHeight,
                         [](const std::shared_ptr<const CloudPoints>&) { return CloudCamera{}; }};
  CloudCount count;
  const PointSet expected =
      OpenCloudForView(file, StereoRenderer::DefaultHeight, OpenLimits{0, pointLimit}, view, count)->Decoded();
  const std::string title = "1.2-with-color.copc.laz - " + SampleText(count) + " - Stelvane";
  EXPECT_TRUE(WaitUntil([&] { return MainWindowTitle() == title; })) << MainWindowTitle();
  // An opened cloud's first view: from 30 degrees above, in its own colours (Automatic's choice
  // for a file that has them).
  StereoRenderer renderer;
  renderer.Draw(expected, {}, firstView);
  ExpectImage(renderer.RedBitmap());
}

} // namespace
} // namespace stelvane::e2e
