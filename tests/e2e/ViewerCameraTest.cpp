// An opened cloud's camera under a person's hands on a real X server: Ctrl + digit chooses a
// view, a right drag pans, and the wheel zooms toward the cursor, the point under it staying put.
#include "ViewerSession.h"

#include "formats/OpenPointCloud.h"
#include "scene/CloudPick.h"
#include "scene/StereoRenderer.h"

#include <X11/keysym.h>

#include <cmath>
#include <thread>

namespace stelvane::e2e {
namespace {

constexpr double Notch = 1.189207115002721;   // a wheel notch: the fourth root of 2
constexpr int WheelAway = 4, WheelToward = 5; // X's wheel buttons

class CameraByHand : public ViewerSession {
protected:
  // A flat tile of scattered points: from the top every point lies at the pivot's depth.
  std::vector<std::string> ViewerArguments() override {
    std::string tile;
    for (int i = 0; i < 4000; ++i)
      tile += std::to_string(i * 37 % 500) + ' ' + std::to_string(i * 53 % 300) + " 0\n";
    file = WriteFile("tile.xyz", tile);
    return {file.string()};
  }

  // The window's picture for the model's camera, seen from the top.
  TBitmap Rendered() const {
    StereoRenderer renderer;
    renderer.Draw(model, top);
    return renderer.Picture();
  }
  // Where point Index is drawn (the midpoint of its eyes), in picture pixels.
  std::array<double, 2> DrawnAt(std::size_t Index) const {
    StereoPixel p{};
    EXPECT_TRUE(
        CloudProjection(model.Camera, top, ImageWidth, ImageHeight).Project(model.Cloud->At(Index), p));
    return {(p.RedColumn + p.CyanColumn) / 2.0, double(p.Row)};
  }
  // The wheel turned one notch at picture pixel At, in the window and in the model.
  void WheelAt(std::array<double, 2> At, int Button) {
    const int x = int(std::lround(At[0])), y = int(std::lround(At[1]));
    X().Click(Window().Left + ImageLeft + x, Window().Top + y, Button);
    // About the drawn point there, which keeps its depth, else the screen's place.
    const CloudProjection view(model.Camera, top, ImageWidth, ImageHeight);
    const std::optional<std::size_t> under = PickCloudPoint(*model.Cloud, view, x, y);
    model.Camera.ZoomAbout(Button == WheelAway ? Notch : 1 / Notch,
                           under ? view.ViewPoint(model.Cloud->At(*under)) : view.ScreenPoint(x, y));
  }

  std::filesystem::path file;
  Scene model;
  RenderSettings top{.Colour = ColourMode::Automatic}; // as the window starts
};

TEST_F(CameraByHand, RightDragPansAndTheWheelZoomsTowardTheCursor) {
  StopRotating();
  X().PressKey(XK_1, false, true); // Ctrl+1: the top view
  model.SetCloud(
      std::make_shared<const CloudPoints>(OpenCloud(file.string(), StereoRenderer::DefaultHeight)));
  top.Tilt = -90;
  ExpectImage(Rendered());

  const int x = Window().Left + ImageLeft + 600, y = Window().Top + 400;
  X().Drag(x, y, x + 90, y - 60, 3);
  model.Camera.Pan(90, -60);
  ExpectImage(Rendered());

  // The point nearest the top left and the one nearest the bottom right: the wheel at each zooms
  // about it.
  TBitmap pictures[2];
  std::size_t under[2] = {0, 0};
  for (std::size_t i = 0; i < model.Cloud->Size(); ++i) {
    const auto corner = [&](std::size_t Index) { return DrawnAt(Index)[0] + DrawnAt(Index)[1]; };
    under[0] = corner(i) < corner(under[0]) ? i : under[0];
    under[1] = corner(i) > corner(under[1]) ? i : under[1];
  }
  const TBitmap panned = Rendered();
  const CloudCamera start = model.Camera;
  for (int corner = 0; corner < 2; ++corner) {
    const std::array<double, 2> at = DrawnAt(under[corner]);
    WheelAt(at, WheelAway);
    WheelAt(at, WheelAway);
    const std::array<double, 2> now = DrawnAt(under[corner]);
    EXPECT_NEAR(now[0], at[0], 1);
    EXPECT_NEAR(now[1], at[1], 1);
    pictures[corner] = Rendered();
    ExpectImage(pictures[corner]);
    WheelAt(at, WheelToward);
    WheelAt(at, WheelToward);
    ExpectImage(Rendered());
    EXPECT_NEAR(model.Camera.Zoom, start.Zoom, 1e-12);
  }
  EXPECT_TRUE(pictures[0] != pictures[1]) << "the wheel zooms toward the cursor, not the centre";
  EXPECT_TRUE(pictures[0] != panned);
}

// A large tile scanned in rows, to and fro, larger than a frame draws: zoomed 8x into a corner,
// the window draws the blocks in view while the wheel turns, and at rest exactly the full
// picture of that view.
class LargeCloudByHand : public CameraByHand {
protected:
  std::vector<std::string> ViewerArguments() override {
    constexpr int rows = 1250, across = 2000;
    std::string ply = "ply\nformat binary_little_endian 1.0\nelement vertex " +
                      std::to_string(rows * across) +
                      "\nproperty float x\nproperty float y\nproperty float z\nend_header\n";
    std::uint32_t noise = 7;
    for (int row = 0; row < rows; ++row)
      for (int k = 0; k < across; ++k) {
        noise = noise * 1664525u + 1013904223u;
        const float xyz[3] = {float(row % 2 ? across - 1 - k : k), float(row) * 1.6f, float(noise >> 28)};
        ply.append(reinterpret_cast<const char*>(xyz), sizeof xyz);
      }
    file = WriteFile("large.ply", ply);
    return {file.string()};
  }
  // Zoomed 8x by the wheel just outside the top left point, the window's picture at rest.
  void ZoomIntoTheCornerAndCompare();
};

TEST_F(LargeCloudByHand, ZoomedIntoACornerItsPictureAtRestIsTheFullOne) {
  ZoomIntoTheCornerAndCompare();
}

void LargeCloudByHand::ZoomIntoTheCornerAndCompare() {
  StopRotating();
  model.SetCloud(
      std::make_shared<const CloudPoints>(OpenCloud(file.string(), StereoRenderer::DefaultHeight)));
  // Ctrl+1, the top view, sets the turn the animation may have changed before it stopped; until
  // the file is read it finds no cloud to show so.
  top.Tilt = -90;
  const TBitmap first = Rendered();
  for (int tries = 0; tries < 40 && ImagePixels() != first; ++tries) {
    X().PressKey(XK_1, false, true);
    std::this_thread::sleep_for(500ms);
  }
  ExpectImage(first);
  std::size_t corner = 0; // the point drawn nearest the picture's top left
  for (std::size_t i = 0; i < model.Cloud->Size(); i += 97)
    corner = DrawnAt(i)[0] + DrawnAt(i)[1] < DrawnAt(corner)[0] + DrawnAt(corner)[1] ? i : corner;
  // Just outside the corner, where no point lies under the cursor to zoom about.
  const std::array<double, 2> at = DrawnAt(corner);
  for (int notch = 0; notch < 12; ++notch)
    WheelAt({at[0] - 10, at[1] - 10}, WheelAway);
  EXPECT_NEAR(model.Camera.Zoom, 8, 1e-9);
  const TBitmap zoomed = Rendered();
  int inked = 0;
  for (int y = 0; y < zoomed.Height(); ++y)
    for (int x = 0; x < zoomed.Width(); ++x)
      inked += zoomed.Pixel(x, y) != clWhite;
  EXPECT_GT(inked, zoomed.Width() * zoomed.Height() / 4) << "the corner fills much of the picture";
  ExpectImage(zoomed);
}

// The same with eye-dome lighting, which shades each eye from its depths: at rest the shaded
// picture is the full draw's too.
class ShadedLargeCloudByHand : public LargeCloudByHand {
protected:
  std::vector<std::string> ViewerArguments() override {
    WriteFile("stelvane/stelvane.conf", "[picture]\nshading=edl\n");
    top.Shade = Shading::EyeDome;
    return LargeCloudByHand::ViewerArguments();
  }
};

TEST_F(ShadedLargeCloudByHand, ZoomedIntoACornerItsPictureAtRestIsTheFullOne) {
  ZoomIntoTheCornerAndCompare();
}

} // namespace
} // namespace stelvane::e2e
