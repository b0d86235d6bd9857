#include "ShownWindow.h"

#include "scene/Animation.h"
#include "app/PictureMenu.h"
#include "scene/CloudBuilder.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QSlider>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>
#include <numbers>

namespace stelvane {
namespace {

class Gestures : public ShownWindow {
protected:
  QPoint centre() const { return form.Image1->rect().center(); }
  // A left-button drag in Steps equal moves, each one a real mouse event.
  void drag(QPoint From, QPoint By, int Steps = 4) {
    QTest::mousePress(form.Image1, Qt::LeftButton, {}, From);
    for (int i = 1; i <= Steps; ++i)
      QTest::mouseMove(form.Image1, From + By * i / Steps);
    QTest::mouseRelease(form.Image1, Qt::LeftButton, {}, From + By);
  }
  void wheel(int AngleDelta) {
    const QPointF at = centre();
    QWheelEvent event(at, form.Image1->mapToGlobal(at), QPoint(), QPoint(0, AngleDelta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form.Image1, &event);
  }
  void expectShown(const RenderSettings& Settings) {
    EXPECT_TRUE(samePicture(form.Image1->Picture(), rendered(Settings)));
  }
};

TEST_F(Gestures, SidewaysDragTurnsHalfADegreePerPixelLikeTheAnimation) {
  form.Points.DataPoints = {{1, 0, 300, 0}, {0, 200, -100, 50}};
  // 10 animation steps (50 degrees) are a 100 pixel drag to the right.
  Scene expected = form.Points;
  for (int i = 0; i < 10; ++i)
    TurnScene(expected);
  drag(centre() - QPoint(50, 0), QPoint(100, 0));
  ASSERT_EQ(form.Points.DataPoints.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(form.Points.DataPoints[i].X, expected.DataPoints[i].X, 1e-9);
    EXPECT_NEAR(form.Points.DataPoints[i].Y, expected.DataPoints[i].Y, 1e-9);
    EXPECT_EQ(form.Points.DataPoints[i].Z, expected.DataPoints[i].Z);
  }
  EXPECT_EQ(form.TrackBar1->value(), 0);
  expectShown(form.CurrentSettings());

  // Back to the left by the same amount: where it started, up to rounding.
  drag(centre() + QPoint(50, 0), QPoint(-100, 0), 7);
  EXPECT_NEAR(form.Points.DataPoints[0].X, 0, 1e-9);
  EXPECT_NEAR(form.Points.DataPoints[0].Y, 300, 1e-9);
}

// An opened cloud larger than a frame can draw: a drag turns its view, not its points; the
// picture shows a sample at once and, at rest, grows to exactly the full picture.
TEST_F(Gestures, ADragTurnsAnOpenedCloudsViewAndAtRestItsPictureBecomesTheFullOne) {
  CloudBuilder builder({TGridAxis(0.01, 0), TGridAxis(0.01, 0), TGridAxis(0.01, 0)});
  std::uint32_t noise = 1;
  for (int i = 0; i < 3000000; ++i) {
    noise = noise * 1664525u + 1013904223u;
    ScenePoint head;
    head.PenUp = i == 0;
    builder.AddSteps(head, std::int32_t(noise >> 20), std::int32_t(i / 2000), std::int32_t(noise >> 26));
  }
  form.Points.SetCloud(std::make_shared<const CloudPoints>(
      builder.Finish({CentredAxis{2048, 0.15L}, CentredAxis{750, 0.3L}, CentredAxis{32, 2}})));
  const PointSet stored = form.Points.Cloud->Decoded();
  // On one thread no machine draws 3 million points within a frame's share, however many cores
  // it has: the moving picture is then a sample everywhere.
  form.Renderer->SetThreads(1);
  drag(centre() - QPoint(50, 0), QPoint(100, 0));
  EXPECT_EQ(form.Points.Camera.Turn, 50);
  EXPECT_FALSE(form.Renderer->Complete()) << "the moving picture is a sample";
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Renderer->Complete(); }, 20000));
  expectShown(form.CurrentSettings());

  // Copied at once after a drag, the picture is still the full one.
  drag(centre() + QPoint(50, 0), QPoint(-30, 0));
  EXPECT_FALSE(form.Renderer->Complete());
  form.Image1Menu->CopyPicture->trigger();
  EXPECT_TRUE(samePicture(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
                          rendered(form.CurrentSettings())));
  EXPECT_EQ(form.Points.Cloud->Decoded(), stored);
}

// The wheel zooms 8x toward a corner of a large scanned cloud: the moving picture's sample is of
// the blocks in view, so that it shows far more there than a sample of as many points spread
// over the whole cloud, and at rest it is the full picture.
TEST_F(Gestures, AMovingPictureZoomedIntoACornerDrawsTheBlocksInView) {
  CloudBuilder builder({TGridAxis(1, 0), TGridAxis(1, 0), TGridAxis(1, 0)});
  std::uint32_t noise = 1;
  for (int i = 0; i < 3000000; ++i) { // rows of 2000 points, to and fro, as a scanner writes them
    noise = noise * 1664525u + 1013904223u;
    ScenePoint head;
    head.PenUp = i == 0;
    const int row = i / 2000, column = row % 2 ? 1999 - i % 2000 : i % 2000;
    builder.AddSteps(head, 2 * column, std::int32_t(noise >> 26), row);
  }
  form.Points.SetCloud(std::make_shared<const CloudPoints>(
      builder.Finish({CentredAxis{2000, 0.15L}, CentredAxis{32, 1}, CentredAxis{-750, 0.3L}})));
  form.Renderer->SetThreads(1);
  const QPoint corner = form.Image1->PictureRect().topLeft() + QPoint(350, 230);
  for (int notch = 0; notch < 12; ++notch) {
    QWheelEvent event(corner, form.Image1->mapToGlobal(corner), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form.Image1, &event);
  }
  ASSERT_DOUBLE_EQ(form.Points.Camera.Zoom, 8);
  const std::size_t drawn = form.Renderer->CloudPointsDrawn();
  EXPECT_LT(drawn, form.Points.Cloud->Size() / 8);
  StereoRenderer spread;
  spread.SetSampleInView(false);
  spread.Draw(form.Points, form.CurrentSettings(), drawn);
  const QImage shown = form.Image1->Picture();
  std::size_t inShown = 0, inSpread = 0;
  for (int y = 0; y < 800; ++y)
    for (int x = 0; x < 1200; ++x) {
      inShown += (shown.pixel(x, y) & 0xFFFFFFu) != clWhite;
      inSpread += spread.Picture().Pixel(x, y) != clWhite;
    }
  EXPECT_GT(inShown, 3 * inSpread);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Renderer->Complete(); }, 20000));
  expectShown(form.CurrentSettings());
}

TEST_F(Gestures, UpAndDownDragMovesTheTiltSliderHalfADegreePerPixelWithinItsRange) {
  showSphereAndCube();
  const PointSet sphere = form.Points.SpherePoints;
  drag(centre(), QPoint(0, 60)); // the near side follows the hand down
  EXPECT_EQ(form.TrackBar1->value(), -30);
  EXPECT_EQ(form.CurrentSettings().Tilt, -30);
  EXPECT_EQ(form.Points.SpherePoints, sphere); // the tilt is never stored in the points
  expectShown(form.CurrentSettings());

  drag(centre() + QPoint(0, 300), QPoint(0, -500));
  EXPECT_EQ(form.TrackBar1->value(), 90);
  drag(centre() - QPoint(0, 300), QPoint(0, 600), 12);
  EXPECT_EQ(form.TrackBar1->value(), -90);
}

TEST_F(Gestures, AnimationWaitsDuringADragAndGoesOnFromTheNewAngle) {
  form.Points.DataPoints = {{1, 0, 300, 0}};
  QTest::mouseClick(form.CheckBox1, Qt::LeftButton); // Rotate ticked again
  const QPoint from = centre();
  QTest::mousePress(form.Image1, Qt::LeftButton, {}, from);
  EXPECT_EQ(form.Image1->cursor().shape(), Qt::ClosedHandCursor);
  QTest::mouseMove(form.Image1, from + QPoint(20, 0));
  const PointSet dragged = form.Points.DataPoints;
  const long draws = form.Profile().Draws;
  QTest::qWait(50);
  EXPECT_EQ(form.Points.DataPoints, dragged);
  EXPECT_EQ(form.Profile().Draws, draws);

  QTest::mouseRelease(form.Image1, Qt::LeftButton, {}, from + QPoint(20, 0));
  EXPECT_EQ(form.Image1->cursor().shape(), Qt::OpenHandCursor);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Profile().Draws >= draws + 3; }, 5000));
  EXPECT_NE(form.Points.DataPoints, dragged);
  // Every step turned on from the dragged angle: the radius stays, the turn is whole steps further.
  const ScenePoint& p = form.Points.DataPoints[0];
  EXPECT_NEAR(std::hypot(p.X, p.Y), 300, 1e-6);
  const double degrees = std::atan2(p.X, p.Y) * 180 / std::numbers::pi - 10;
  EXPECT_NEAR(std::remainder(degrees, 5), 0, 1e-6);
}

// The release of a drag goes astray when a modal window (the open dialog, an error box) comes up
// while the button is held: the drag ends when the window is blocked, and the animation goes on.
TEST_F(Gestures, ADragThatAModalWindowCutsShortLeavesTheAnimationRunning) {
  form.Points.DataPoints = {{1, 0, 300, 0}};
  QTest::mouseClick(form.CheckBox1, Qt::LeftButton); // Rotate ticked again
  auto drawsGoOn = [&] {
    const long draws = form.Profile().Draws;
    return QTest::qWaitFor([&] { return form.Profile().Draws >= draws + 3; }, 5000);
  };
  QTest::mousePress(form.Image1, Qt::LeftButton, {}, centre());
  QTest::mouseMove(form.Image1, centre() + QPoint(10, 0));
  {
    QDialog dialog(&form);
    dialog.setModal(true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_FALSE(form.Image1Gestures->Dragging());
  } // the release went to the dialog, which closes
  EXPECT_EQ(form.Image1->cursor().shape(), Qt::OpenHandCursor);
  EXPECT_TRUE(drawsGoOn()) << "the animation stopped";

  drag(centre(), QPoint(20, 0));
  EXPECT_TRUE(drawsGoOn()) << "the animation stopped after a whole drag";
  QTest::mouseClick(form.CheckBox1, Qt::LeftButton); // clear
  const long draws = form.Profile().Draws;
  QTest::qWait(50);
  EXPECT_EQ(form.Profile().Draws, draws);
  QTest::mouseClick(form.CheckBox1, Qt::LeftButton); // ticked
  EXPECT_TRUE(drawsGoOn()) << "ticking Rotate does not restart the animation";
}

TEST_F(Gestures, RightButtonAndAStillClickNeitherTurnNorTilt) {
  form.Points.DataPoints = {{1, 0, 300, 0}};
  const PointSet before = form.Points.DataPoints;
  QTest::mouseClick(form.Image1, Qt::LeftButton, {}, centre());
  QTest::mousePress(form.Image1, Qt::MiddleButton, {}, centre());
  QTest::mouseMove(form.Image1, centre() + QPoint(40, 40));
  QTest::mouseRelease(form.Image1, Qt::MiddleButton, {}, centre() + QPoint(40, 40));
  EXPECT_EQ(form.Points.DataPoints, before);
  EXPECT_EQ(form.TrackBar1->value(), 0);
  EXPECT_TRUE(form.Timer1->isActive());
}

TEST_F(Gestures, WheelZoomsInFourthRootOfTwoStepsBetweenAnEighthAndEight) {
  showSphereAndCube();
  EXPECT_EQ(form.CurrentSettings().Zoom, 1.0);
  wheel(120);
  EXPECT_DOUBLE_EQ(form.CurrentSettings().Zoom, std::pow(2.0, 0.25));
  expectShown(form.CurrentSettings());
  wheel(60); // half a notch of a fine wheel waits for the other half
  EXPECT_DOUBLE_EQ(form.CurrentSettings().Zoom, std::pow(2.0, 0.25));
  wheel(60);
  EXPECT_DOUBLE_EQ(form.CurrentSettings().Zoom, std::sqrt(2.0));
  wheel(120 * 20);
  EXPECT_EQ(form.CurrentSettings().Zoom, 8.0);
  wheel(-120 * 40);
  EXPECT_EQ(form.CurrentSettings().Zoom, 0.125);
  expectShown(form.CurrentSettings());
}

TEST_F(Gestures, ZoomOneDrawsTodaysPixels) {
  showSphereAndCube();
  const RenderSettings plain; // the renderer's own defaults: no zoom, red/cyan
  expectShown(plain);
  wheel(120 * 3);
  wheel(-120 * 3);
  EXPECT_EQ(form.CurrentSettings().Zoom, 1.0);
  expectShown(plain);
}

TEST_F(Gestures, CtrlZeroAndDoubleClickResetZoomAndTilt) {
  showSphereAndCube();
  for (const bool byKey : {true, false}) {
    wheel(-120 * 5);
    drag(centre(), QPoint(0, 40));
    ASSERT_NE(form.CurrentSettings().Zoom, 1.0);
    ASSERT_EQ(form.TrackBar1->value(), -20);
    if (byKey)
      QTest::keyClick(form.IOEdit1, Qt::Key_0, Qt::ControlModifier); // from a field that takes plain keys
    else
      QTest::mouseDClick(form.Image1, Qt::LeftButton, {}, centre());
    EXPECT_EQ(form.CurrentSettings().Zoom, 1.0) << byKey;
    EXPECT_EQ(form.TrackBar1->value(), 0) << byKey;
    expectShown(RenderSettings{});
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(Gestures, ThePictureShowsAnOpenHand) {
  EXPECT_EQ(form.Image1->cursor().shape(), Qt::OpenHandCursor);
}

} // namespace
} // namespace stelvane
