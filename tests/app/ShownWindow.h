#pragma once

#include "app/ErrorDisplay.h"
#include "app/StelvaneMain.h"
#include "scene/RandomSource.h"

#include "QtTestApp.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace stelvane {

// The real window, shown offscreen, with errors collected instead of shown in a box.
class WindowTest : public testing::Test {
protected:
  void SetUp() override {
    ProgramRandom() = RandomSource{};
    SetErrorDisplay([this](const std::string& Text) { errors.push_back(Text); });
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }
  void TearDown() override { SetErrorDisplay({}); }

  // The colours of the pixels of Area in Picture, without their top byte.
  static std::set<TColor> coloursIn(const QImage& Picture, const QRect& Area) {
    std::set<TColor> colours;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
      for (int x = Area.left(); x <= Area.right(); ++x)
        colours.insert(Picture.pixel(x, y) & 0xFFFFFFu);
    return colours;
  }

  QApplication& app = QtTestApp();
  std::vector<std::string> errors;
  TForm1 form;
};

// The window with the animation stopped (Rotate clear), so that pictures change only when a test
// asks.
class ShownWindow : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (HasFatalFailure())
      return;
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    ASSERT_FALSE(form.CheckBox1->isChecked());
  }

  // A scene with lines (the sphere) and dots (the cube), drawn and shown. Each line set starts
  // with a pen-up point, so a fresh renderer draws the same picture.
  void showSphereAndCube() {
    QTest::mouseClick(form.Button4, Qt::LeftButton);
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
  }
  TBitmap rendered(const RenderSettings& Settings) const {
    StereoRenderer renderer;
    renderer.Draw(form.Points, Settings);
    return renderer.RedBitmap();
  }
  static bool samePicture(const QImage& Shown, const TBitmap& Expected) {
    if (Shown.width() != Expected.Width() || Shown.height() != Expected.Height())
      return false;
    for (int y = 0; y < Expected.Height(); ++y)
      for (int x = 0; x < Expected.Width(); ++x)
        if ((Shown.pixel(x, y) & 0xFFFFFFu) != Expected.Pixel(x, y))
          return false;
    return true;
  }
};

} // namespace stelvane
