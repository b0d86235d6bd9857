// A COPC file read by its octree as a person looks at it: opened from the command line, zoomed
// with the real wheel on a real X server; the nodes the new view needs come in at rest.
#include "LazTestData.h"
#include "ViewerSession.h"

#include "formats/OpenPointCloud.h"
#include "scene/CloudCamera.h"
#include "scene/StereoRenderer.h"

#include <regex>

namespace stelvane::e2e {
namespace {

constexpr int pointLimit = 300000;

class ZoomIntoACopcFile : public ViewerSession {
protected:
  std::vector<std::string> ViewerArguments() override {
    WritePointLimit(pointLimit);
    return {file};
  }
  // How many of the file's points the title says show; 0 while it says nothing of them.
  std::uint64_t shownPoints() const {
    std::smatch found;
    const std::string title = MainWindowTitle();
    if (!std::regex_match(title, found, std::regex("lone-star[.]copc[.]laz - ([0-9,]+) of 518,862 points - Stelvane")))
      return 0;
    return std::stoull(std::regex_replace(found[1].str(), std::regex(","), ""));
  }
  // The title's count once it stays the same for a second.
  std::uint64_t steadyCount() {
    std::uint64_t last = 0;
    auto since = std::chrono::steady_clock::now();
    WaitUntil([&] {
      const std::uint64_t now = shownPoints();
      if (now != last) {
        last = now;
        since = std::chrono::steady_clock::now();
      }
      return now != 0 && std::chrono::steady_clock::now() - since > 1s;
    });
    return last;
  }
  const std::string file = LazTestFile("lone-star.copc.laz");
};

TEST_F(ZoomIntoACopcFile, TheWheelBringsTheNodesOfTheNewView) {
  if (file.empty())
    GTEST_SKIP() << "lone-star.copc.laz is not in the shared test data";
  StopRotating();
  const std::uint64_t first = steadyCount();
  ASSERT_GT(first, 58393u); // more than the root: the first view's nodes came
  ASSERT_LE(first, std::uint64_t(pointLimit));

  // Where the dense middle of the file shows in the first view; twelve notches there zoom 8 times.
  CloudCount count;
  const CloudPoints root = OpenCloud(file, StereoRenderer::DefaultHeight, OpenLimits{0, 1}, count);
  RenderSettings firstView;
  firstView.Tilt = -30;
  const std::array<double, 3> dense = root.PlaceFilePoint(515394, 4918366, 2328);
  StereoPixel at;
  ASSERT_TRUE(CloudProjection(CloudCamera{}, firstView, ImageWidth, ImageHeight)
                  .Project(ScenePoint(0, dense[0], dense[1], dense[2]), at));
  const int x = Window().Left + ImageLeft + (at.RedColumn + at.CyanColumn) / 2, y = Window().Top + at.Row;
  for (int notch = 0; notch < 12; ++notch)
    X().Click(x, y, 4); // away from the person: in

  // A slow build may take longer than the steady second to start the new view's load.
  WaitUntil([&] { return shownPoints() != first; });
  const std::uint64_t zoomed = steadyCount();
  EXPECT_GT(zoomed, first) << MainWindowTitle(); // the budget went where the camera looks
  EXPECT_LE(zoomed, std::uint64_t(pointLimit));
}

} // namespace
} // namespace stelvane::e2e
