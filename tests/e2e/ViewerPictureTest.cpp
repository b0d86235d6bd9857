// The picture under a person's hands on a real X server: a mouse drag turns and tilts the scene,
// a drag that a dialog cuts short leaves the animation running, and Ctrl+S saves the picture
// through the real file dialog.
#include "ViewerSession.h"

#include "scene/Animation.h"
#include "scene/Generators.h"
#include "scene/RandomSource.h"
#include "scene/StereoRenderer.h"

#include <QImage>
#include <X11/keysym.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <thread>

namespace stelvane::e2e {
namespace {

TBitmap RenderedSphere(double TurnDegrees, int Tilt) {
  Scene scene;
  CreateUnitSphere(scene.SpherePoints, StereoRenderer::DefaultHeight);
  const double angle = TurnDegrees * std::numbers::pi / 180;
  TurnPoints(scene.SpherePoints, std::sin(angle), std::cos(angle));
  RenderSettings settings;
  settings.Tilt = Tilt;
  StereoRenderer renderer;
  renderer.Draw(scene, settings);
  return renderer.RedBitmap();
}

class PictureByHand : public ViewerSession {
protected:
  // Saves the picture through Ctrl+S and the real dialog; what the file holds.
  QImage SaveThroughTheDialog(const std::string& Name) {
    const auto path = WriteFile("placeholder.txt", "").parent_path() / Name;
    X().PressKey(XK_s, false, true);
    WaitForWindow("Save Picture As");
    X().PressKey(XK_a, false, true); // over the suggested name
    X().TypeText(path.string());
    X().PressKey(XK_Return);
    EXPECT_TRUE(WaitUntilGone("Save Picture As")) << "the dialog did not close";
    QImage saved;
    EXPECT_TRUE(WaitUntil([&] { return saved.load(QString::fromStdString(path.string())); })) << path;
    return saved;
  }
  static int Mismatches(const QImage& Saved, const TBitmap& Expected) {
    if (Saved.size() != QSize(Expected.Width(), Expected.Height()))
      return -1;
    int mismatches = 0;
    for (int row = 0; row < Expected.Height(); ++row)
      for (int column = 0; column < Expected.Width(); ++column)
        mismatches += (Saved.pixel(column, row) & 0xFFFFFFu) != Expected.Pixel(column, row);
    return mismatches;
  }
  // Right-clicks the picture, waits for its menu, and picks with the keys: Steps down the menu,
  // into that entry's submenu, SubSteps down it, Return.
  void PickFromPictureMenu(int Steps, int SubSteps) {
    const int x = Window().Left + Controls::ImageCentre.X, y = Window().Top + Controls::ImageCentre.Y;
    const ScreenRect underMenu{x + 2, y + 2, 60, 40};
    const TBitmap before = X().Grab(underMenu);
    X().Click(x, y, 3);
    ASSERT_TRUE(WaitUntil([&] { return X().Grab(underMenu) != before; })) << "the menu did not show";
    for (int i = 0; i < Steps; ++i)
      X().PressKey(XK_Down);
    X().PressKey(XK_Right);
    for (int i = 0; i < SubSteps; ++i)
      X().PressKey(XK_Down);
    X().PressKey(XK_Return);
    // No window manager gives the window back its activation when the menu closes; a click does.
    Click(Controls::DrawOnce);
  }
};

TEST_F(PictureByHand, DragTurnsHalfADegreePerPixelAndTiltsWithTheHand) {
  StopRotating();
  Click(Controls::CreateUnitSphere);
  Click(Controls::DrawOnce);
  ExpectImage(RenderedSphere(0, 0));
  const int x = Window().Left + Controls::ImageCentre.X, y = Window().Top + Controls::ImageCentre.Y;
  X().Drag(x, y, x + 40, y + 60); // 20 degrees to the right, the near side 30 degrees down
  ExpectImage(RenderedSphere(20, -30));
}

// The button goes down on the picture, Ctrl+O opens a modal dialog, and the release lands on the
// dialog: the picture never sees it, yet the animation must go on once the dialog is gone.
TEST_F(PictureByHand, DragCutShortByTheOpenDialogLeavesTheAnimationRunning) {
  Click(Controls::CreateUnitSphere);
  Click(Controls::AddRandomData);
  ASSERT_TRUE(PictureMoves()) << "the animation does not run at all";
  const int x = Window().Left + Controls::ImageCentre.X, y = Window().Top + Controls::ImageCentre.Y;
  X().MoveMouse(x, y);
  X().PressButton();
  X().MoveMouse(x + 10, y);
  X().PressKey(XK_o, false, true);
  const ScreenRect dialog = WaitForWindow("Open Point Cloud");
  X().MoveMouse(dialog.Left + dialog.Width / 2, dialog.Top + dialog.Height / 2);
  X().ReleaseButton();
  X().PressKey(XK_Escape);
  ASSERT_TRUE(WaitUntilGone("Open Point Cloud")) << "Escape did not close the dialog";

  EXPECT_TRUE(PictureMoves()) << "the animation stopped after the drag";
  ClickRotate(); // clear
  const ScreenRect image{Window().Left + ImageLeft, Window().Top, ImageWidth, ImageHeight};
  const TBitmap still = SteadyPixels(image);
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(X().Grab(image) == still) << "the picture moves with \"Rotate\" clear";
  ClickRotate(); // ticked again
  EXPECT_TRUE(PictureMoves()) << "ticking \"Rotate\" again does not restart the animation";
}

TEST_F(PictureByHand, CtrlSSavesTheShownPictureThroughTheDialog) {
  StopRotating();
  Click(Controls::CreateUnitSphere);
  Click(Controls::DrawOnce);
  const TBitmap shown = RenderedSphere(0, 0);
  ExpectImage(shown);
  EXPECT_EQ(Mismatches(SaveThroughTheDialog("sphere.png"), shown), 0);
}

// The Colour and Stereo submenus, reached with a right click and the arrow keys: the height
// colours show at once, and a side-by-side pair saves at its full size.
TEST_F(PictureByHand, ColourAndStereoMenusChangeThePicture) {
  StopRotating();
  Click(Controls::CreateUnitSphere);
  Click(Controls::AddRandomData);
  Click(Controls::DrawOnce);
  Scene scene;
  CreateUnitSphere(scene.SpherePoints, StereoRenderer::DefaultHeight);
  RandomSource random;
  AddRandomData(scene.DataPoints, random);
  RenderSettings settings;
  StereoRenderer renderer;
  renderer.Draw(scene, settings);
  ExpectImage(renderer.Picture());

  PickFromPictureMenu(7, 3); // Colour, Height
  settings.Colour = ColourMode::Height;
  renderer.Draw(scene, settings);
  ExpectImage(renderer.Picture());

  PickFromPictureMenu(8, 1); // Stereo, Side by side
  settings.Stereo = StereoFormat::SideBySide;
  renderer.Draw(scene, settings);
  EXPECT_EQ(Mismatches(SaveThroughTheDialog("pair.png"), renderer.Picture()), 0);
}

// A scan opened from the command line, for the picture at the size of the screen.
class FullScreenByHand : public PictureByHand {
protected:
  std::vector<std::string> ViewerArguments() override {
    std::string points;
    for (int i = 0; i < 400; ++i)
      points +=
          std::to_string(i % 20 * 5) + " " + std::to_string(i / 20 * 5) + " " + std::to_string(i % 7) + "\n";
    return {WriteFile("scan.xyz", points).string()};
  }
  std::optional<ScreenRect> mainWindow() { return X().FindWindow(MainWindowTitle()); }
};

// F11 gives the whole bare X screen to the picture, drawn (and saved) at the screen's pixels; the
// bars hide; Escape brings the window back as it was.
TEST_F(FullScreenByHand, F11FillsTheScreenAndEscapeBringsTheWindowBack) {
  StopRotating();
  const ScreenRect before = Window();
  X().PressKey(XK_F11);
  ASSERT_TRUE(WaitUntil([&] {
    const std::optional<ScreenRect> w = mainWindow();
    return w && w->Left == 0 && w->Top == 0 && w->Width == 1280 && w->Height == 1024;
  })) << "the window did not fill the screen";
  // No bar is left: the bottom rows and the left columns show the picture's background.
  ASSERT_TRUE(WaitUntil([&] { return X().Grab({0, 1020, 40, 4}) == TBitmap(40, 4, clWhite); }));
  const QImage saved = SaveThroughTheDialog("screen.png");
  EXPECT_EQ(saved.size(), QSize(1280, 1024));
  X().Click(640, 512); // no window manager gives the focus back when the dialog closes
  // The Rotate box is hidden with its bar: Ctrl+R starts and stops the turning.
  X().PressKey(XK_r, false, true);
  EXPECT_TRUE(PictureMoves()) << "Ctrl+R did not start the turning";
  X().PressKey(XK_r, false, true);
  EXPECT_TRUE(WaitUntil([&] { return !PictureMoves(500ms); })) << "Ctrl+R did not stop the turning";
  X().PressKey(XK_Escape);
  EXPECT_TRUE(WaitUntil([&] {
    const std::optional<ScreenRect> w = mainWindow();
    return w && w->Width == before.Width && w->Height == before.Height;
  })) << "Escape did not bring the window back";
}

} // namespace
} // namespace stelvane::e2e
