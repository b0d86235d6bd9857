#include "app/ImageView.h"

#include "QtTestApp.h"
#include "scene/Generators.h"
#include "scene/StereoRenderer.h"

#include <QPixmap>
#include <QScreen>

#include <cstring>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

TEST(ImageViewTest, FitCentredCentresAndOnlyShrinks) {
  struct Case {
    QSize picture, area;
    QRect expected;
  } const cases[] = {
      {{1200, 800}, {1200, 800}, {0, 0, 1200, 800}},
      {{1200, 800}, {1400, 1000}, {100, 100, 1200, 800}}, // larger area: centred, not enlarged
      {{1200, 800}, {600, 800}, {0, 200, 600, 400}},      // narrow: width decides
      {{1200, 800}, {1200, 400}, {300, 0, 600, 400}},     // low: height decides
      {{1200, 800}, {1201, 800}, {0, 0, 1200, 800}},      // odd margin rounds to the left
      {{1200, 800}, {0, 0}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ImageView::FitCentred(c.picture, c.area), c.expected)
        << c.area.width() << "x" << c.area.height();
}

class ImageViewShown : public testing::Test {
protected:
  void SetUp() override {
    picture.SetPixel(0, 0, clRed);
    picture.SetPixel(39, 19, clCyan);
  }

  QImage shownIn(QSize Area) {
    view.resize(Area);
    view.SetPicture(picture);
    return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  QApplication& app = QtTestApp();
  TBitmap picture{40, 20, clBlack};
  ImageView view;
};

TEST_F(ImageViewShown, KeepsItsOwnCopyOfThePicture) {
  view.SetPicture(picture);
  picture.SetPixel(0, 0, clWhite);
  ASSERT_EQ(view.Picture().size(), QSize(40, 20));
  EXPECT_EQ(view.Picture().pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(view.Picture().pixel(39, 19), 0xFF00FFFFu);
  EXPECT_EQ(view.Picture().pixel(1, 0), 0xFF000000u);
}

TEST_F(ImageViewShown, PaintsAPictureSmallerThanTheAreaCentredAtItsSize) {
  const QImage shown = shownIn({60, 40});
  const QRgb background = view.palette().color(view.backgroundRole()).rgb();
  EXPECT_EQ(shown.pixel(10, 10), 0xFFFF0000u);
  EXPECT_EQ(shown.pixel(49, 29), 0xFF00FFFFu);
  EXPECT_EQ(shown.pixel(11, 10), 0xFF000000u);
  EXPECT_EQ(shown.pixel(9, 10), background);
  EXPECT_EQ(shown.pixel(10, 9), background);
  EXPECT_EQ(shown.pixel(50, 29), background);
  EXPECT_EQ(shown.pixel(49, 30), background);
}

TEST_F(ImageViewShown, ShrinksAPictureLargerThanTheAreaKeepingItsProportions) {
  const QImage shown = shownIn({20, 30});
  EXPECT_EQ(view.PictureRect(), QRect(0, 10, 20, 10));
  const QRgb background = view.palette().color(view.backgroundRole()).rgb();
  EXPECT_EQ(shown.pixel(10, 9), background);
  EXPECT_EQ(shown.pixel(10, 15), 0xFF000000u);
  EXPECT_EQ(shown.pixel(10, 20), background);
}

} // namespace
} // namespace stelvane

namespace stelvane {
namespace {

// A renderer's frames, shown without copies: what the window shows after partial repaints is the frame,
// and a picture taken from the view stays as it was while later frames reuse the renderer's memory.
TEST(ImageViewFrames, PaintsEachFrameAndHandsOutCopiesThatStay) {
  QApplication& app = QtTestApp();
  (void)app;
  ImageView view;
  view.resize(240, 160);
  view.show();
  StereoRenderer renderer(240, 160, 1, StereoRenderer::OpaqueTop);
  Scene scene;
  CreateUnitSphere(scene.SpherePoints, 160);
  QImage first;
  for (int frame = 0; frame < 5; ++frame) {
    renderer.Step(scene, RenderSettings{});
    view.ShowFrame(renderer.Picture(), renderer.ChangedRects());
    QApplication::processEvents();
    if (frame == 0)
      first = view.Picture();
    // What the window shows: its backing store after the partial repaints, not a fresh paint.
    const QImage shown =
        view.screen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(240, 160));
    const TBitmap& expected = renderer.Picture();
    int wrong = 0;
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 240; ++x)
        wrong += shown.pixel(x, y) != (expected.Pixel(x, y) | 0xFF000000u);
    EXPECT_EQ(wrong, 0) << "frame " << frame;
  }
  Scene again;
  CreateUnitSphere(again.SpherePoints, 160);
  StereoRenderer fresh(240, 160, 1, StereoRenderer::OpaqueTop);
  fresh.Step(again, RenderSettings{});
  ASSERT_EQ(first.size(), QSize(240, 160));
  EXPECT_EQ(std::memcmp(first.constBits(), fresh.Picture().Data(), 240 * 160 * 4), 0);
}

} // namespace
} // namespace stelvane
