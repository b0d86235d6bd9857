#include "ShownWindow.h"

#include "app/AppSettings.h"
#include "app/PngFile.h"
#include "app/PointLimitDialog.h"
#include "app/WholeNumberSpinBox.h"
#include "scene/CloudBuilder.h"
#include "scene/Glasses.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>

namespace stelvane {
namespace {

class PictureMenuTest : public ShownWindow {
protected:
  QStringList texts(const QMenu& Menu) {
    QStringList result;
    for (const QAction* action : Menu.actions())
      if (!action->isSeparator())
        result << action->text();
    return result;
  }
  // Image1 as painted on a screen of the given density.
  QImage painted(qreal DevicePixelRatio) {
    QImage image(form.Image1->size() * DevicePixelRatio, QImage::Format_RGB32);
    image.setDevicePixelRatio(DevicePixelRatio);
    form.Image1->render(&image);
    return image;
  }
  QRect pictureOnDevice(qreal DevicePixelRatio) {
    const QRect r = form.Image1->PictureRect();
    return QRect(r.topLeft() * DevicePixelRatio, r.size() * DevicePixelRatio);
  }
  // Saves through Ctrl+S with FileName as the user's answer to the dialog.
  void saveAs(const QString& FileName) {
    form.SetSaveDialogRunner([&](QFileDialog& Dialog) -> std::optional<QString> {
      EXPECT_EQ(Dialog.acceptMode(), QFileDialog::AcceptSave);
      return FileName;
    });
    QTest::keyClick(form.Button1, Qt::Key_S, Qt::ControlModifier);
  }
};

TEST_F(PictureMenuTest, RightClickOnThePictureOpensItsMenu) {
  EXPECT_EQ(texts(*form.Image1Menu),
            QStringList({"Open...", "Save Cloud As...", "Open URL...", "Fit picture to window",
                         "Reset zoom and tilt", "Glasses", "Colour", "Stereo", "Point Size", "Shading",
                         "Full Screen", "Rotate", "View", "Vertical Exaggeration...", "Mouse and Keys...", "Inspector",
                         "Measure", "Classes...", "Height Range...", "Point Limit...", "Node Cache...",
                         "Save Picture As...", "Copy"}));
  EXPECT_EQ(texts(*form.Image1Menu->GlassesMenu),
            QStringList({"red/cyan", "cyan/red", "green/magenta", "magenta/green", "red/blue", "amber/blue"}));
  EXPECT_EQ(texts(*form.Image1Menu->ColourMenu), QStringList({"Glasses inks", "True colour", "Intensity",
                                                              "Height", "Classification", "Automatic"}));
  EXPECT_EQ(texts(*form.Image1Menu->StereoMenu),
            QStringList({"Anaglyph", "Side by side", "Cross-eyed", "Over-under", "Interlaced rows",
                         "Side by side (half width)", "Over-under (half height)", "Colour anaglyph"}));
  EXPECT_EQ(texts(*form.Image1Menu->SizeMenu),
            QStringList({"Plus", "1 pixel", "2 pixels", "3 pixels", "4 pixels", "5 pixels", "6 pixels",
                         "7 pixels", "8 pixels", "9 pixels", "Adaptive"}));
  EXPECT_EQ(texts(*form.Image1Menu->ShadingMenu),
            QStringList({"None", "Eye-dome lighting", "Light", "Medium", "Strong"}));
  EXPECT_EQ(texts(*form.Image1Menu->MethodMenu), QStringList({"Optimised", "Colour", "Half colour", "Grey"}));
  EXPECT_EQ(form.Image1Menu->FitToWindow->shortcut(), QKeySequence("Ctrl+F"));
  EXPECT_EQ(form.Image1Menu->SavePicture->shortcut(), QKeySequence("Ctrl+S"));
  EXPECT_EQ(form.Image1Menu->CopyPicture->shortcut(), QKeySequence("Ctrl+C"));
  EXPECT_FALSE(form.Image1Menu->FitToWindow->isChecked());

  // The platform turns a right click (or the menu key) into this event; offscreen it must be sent.
  QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(100, 100),
                            form.Image1->mapToGlobal(QPoint(100, 100)));
  QApplication::sendEvent(form.Image1, &request);
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.Image1Menu->isVisible(); }, 2000));
  form.Image1Menu->close();
}

// Tab reaches the picture (a click does not take the focus), and Shift+F10 opens its menu, whose
// actions the arrow keys then reach.
TEST_F(PictureMenuTest, ThePicturesMenuOpensFromTheKeyboard) {
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  form.TrackBar1->setFocus();
  QTest::keyClick(form.TrackBar1, Qt::Key_Tab);
  ASSERT_TRUE(form.Image1->hasFocus());
  QTest::keyClick(form.Image1, Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Image1Menu->isVisible(); }, 2000));
  for (int i = 0; i < 4; ++i) // down past "Open...", "Save Cloud As..." and "Open URL..."
    QTest::keyClick(form.Image1Menu, Qt::Key_Down);
  EXPECT_EQ(form.Image1Menu->activeAction(), form.Image1Menu->FitToWindow);
  QTest::keyClick(form.Image1Menu, Qt::Key_Return);
  EXPECT_TRUE(form.Image1->FitToWindow());

  form.Button1->setFocus();
  QTest::mouseClick(form.Image1, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(form.Button1->hasFocus());
}

// "Point Limit..." from the keyboard: a field named by its label, typed into, Return keeps the
// limit for the next opens, Escape leaves it, and an emptied field means none.
TEST_F(PictureMenuTest, PointLimitIsSetFromTheKeyboardAndKept) {
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  const auto editLimit = [&](const std::function<void(PointLimitDialog&)>& Type) {
    form.Image1->setFocus();
    QTest::keyClick(form.Image1, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.Image1Menu->isVisible(); }, 2000));
    for (int i = 0; i < 4; ++i) // up from the top, past Copy, Save and Node Cache
      QTest::keyClick(form.Image1Menu, Qt::Key_Up);
    ASSERT_EQ(form.Image1Menu->activeAction(), form.Image1Menu->PointLimit);
    QTest::keyClick(form.Image1Menu, Qt::Key_Return);
    PointLimitDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (dialog = form.findChild<PointLimitDialog*>()) && dialog->isVisible(); }, 2000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->Field->hasFocus(); }, 2000));
    Type(*dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.findChild<PointLimitDialog*>(); }, 2000));
  };
  EXPECT_EQ(PointLimitSetting(), 0u);
  editLimit([](PointLimitDialog& Dialog) {
    const auto* caption = Dialog.findChild<QLabel*>();
    EXPECT_EQ(caption->buddy(), Dialog.Field);
    QTest::keyClicks(Dialog.Field, "250000");
    QTest::keyClick(Dialog.Field, Qt::Key_Return);
  });
  EXPECT_EQ(PointLimitSetting(), 250000u);
  editLimit([](PointLimitDialog& Dialog) {
    EXPECT_EQ(Dialog.Field->text(), "250000");
    QTest::keyClicks(Dialog.Field, "7");
    QTest::keyClick(Dialog.Field, Qt::Key_Escape);
  });
  EXPECT_EQ(PointLimitSetting(), 250000u);
  editLimit([](PointLimitDialog& Dialog) {
    QTest::keyClick(Dialog.Field, Qt::Key_Backspace); // the whole text is selected
    QTest::keyClick(Dialog.Field, Qt::Key_Return);
  });
  EXPECT_EQ(PointLimitSetting(), 0u);
}

TEST_F(PictureMenuTest, EveryGlassesPairInksTheRenderersPictureInItsColours) {
  showSphereAndCube();
  for (const bool invert : {false, true}) {
    if (invert != form.CheckBox3->isChecked())
      QTest::mouseClick(form.CheckBox3, Qt::LeftButton);
    RenderSettings redCyan = form.CurrentSettings();
    redCyan.RedInk = clRed;
    redCyan.CyanInk = clCyan;
    const TBitmap reference = rendered(redCyan);
    for (std::size_t i = 0; i < GlassesPairs.size(); ++i) {
      const GlassesPair& pair = GlassesPairs[i];
      form.Image1Menu->GlassesMenu->actions()[qsizetype(i)]->trigger(); // draws at once
      EXPECT_EQ(&form.Image1Menu->Glasses(), &pair);
      // Each red/cyan pixel becomes the pair's colour; both inks merge by AND on white, OR on black.
      TBitmap expected = reference;
      const TColor both = invert ? (pair.FirstInk | pair.SecondInk) : (pair.FirstInk & pair.SecondInk);
      for (int y = 0; y < expected.Height(); ++y)
        for (TColor* p = expected.ScanLine(y); p != expected.ScanLine(y) + expected.Width(); ++p)
          *p = *p == clRed                          ? pair.FirstInk
               : *p == clCyan                       ? pair.SecondInk
               : *p == (invert ? clWhite : clBlack) ? both
                                                    : *p;
      EXPECT_TRUE(samePicture(form.Image1->Picture(), expected)) << pair.Name << " invert " << invert;
    }
  }
  form.Image1Menu->GlassesMenu->actions()[0]->trigger();
  EXPECT_TRUE(samePicture(form.Image1->Picture(), rendered(RenderSettings{.Invert = true})));
}

// Each choice draws at once what the renderer draws with it, Save keeps the full size, and the
// window shows a wider or taller picture shrunk into its area without blending pixels.
TEST_F(PictureMenuTest, ColourAndStereoChoicesShowTheRenderersPicture) {
  showSphereAndCube();
  PictureMenu& menu = *form.Image1Menu;
  const auto pick = [](QMenu* Menu, int Index) { Menu->actions()[Index]->trigger(); };
  pick(menu.ColourMenu, 3); // height
  pick(menu.StereoMenu, 1); // side by side
  EXPECT_EQ(form.CurrentSettings().Colour, ColourMode::Height);
  EXPECT_EQ(form.CurrentSettings().Stereo, StereoFormat::SideBySide);
  const TBitmap sideBySide = rendered(form.CurrentSettings());
  ASSERT_EQ(sideBySide.Width(), 2400);
  EXPECT_TRUE(samePicture(form.Image1->Picture(), sideBySide));
  // A screen reader hears what the picture has become.
  EXPECT_TRUE(form.Image1->accessibleName().startsWith(
      "Side-by-side pair of random data and a sphere coloured by height"))
      << form.Image1->accessibleName().toStdString();
  const QRect shown = form.Image1->PictureRect();
  EXPECT_EQ(shown.width(), 3 * shown.height()) << "proportions kept";
  EXPECT_LE(shown.width(), form.Image1->width());

  QTemporaryDir dir;
  const QString png = dir.filePath(QStringLiteral("pair.png"));
  saveAs(png);
  EXPECT_EQ(QImage(png).size(), QSize(2400, 800));

  pick(menu.StereoMenu, 0); // anaglyph
  pick(menu.MethodMenu, 3); // grey
  EXPECT_TRUE(samePicture(form.Image1->Picture(), rendered(form.CurrentSettings())));
  EXPECT_EQ(form.CurrentSettings().Method, AnaglyphMethod::Grey);
  pick(menu.ColourMenu, 0); // back to the inks: the classic picture
  EXPECT_TRUE(samePicture(form.Image1->Picture(), rendered(RenderSettings{})));
}

// A coloured cloud in every colour mode and stereo format, as the menu picks them.
TEST_F(PictureMenuTest, EveryColourModeAndStereoFormatShowsTheRenderersPicture) {
  form.Points.DataPoints.clear();
  for (int i = 0; i < 2000; ++i) {
    ScenePoint p{0, (i % 40) * 10.0 - 200, (i / 40) * 8.0 - 200, (i % 7) * 20.0 - 60};
    p.Has = paColour | paIntensity | paClass;
    p.Red = std::uint8_t(i), p.Green = std::uint8_t(i * 7), p.Blue = std::uint8_t(255 - i);
    p.Intensity = std::uint16_t(i * 31), p.Class = std::uint8_t(i % 20);
    form.Points.DataPoints.push_back(p);
  }
  QTest::mouseClick(form.Button4, Qt::LeftButton); // and the sphere, which has no attributes
  PictureMenu& menu = *form.Image1Menu;
  for (int colour = 0; colour < int(ColourModes.size()); ++colour)
    for (int format = 0; format < int(StereoFormats.size()); ++format) {
      menu.ColourMenu->actions()[colour]->trigger();
      menu.StereoMenu->actions()[format]->trigger();
      const RenderSettings settings = form.CurrentSettings();
      ASSERT_EQ(settings.Colour, ColourModes[std::size_t(colour)].Choice);
      ASSERT_EQ(settings.Stereo, StereoFormats[std::size_t(format)].Choice);
      EXPECT_TRUE(samePicture(form.Image1->Picture(), rendered(settings))) << colour << " " << format;
    }
  menu.ColourMenu->actions()[0]->trigger();
  menu.StereoMenu->actions()[0]->trigger();
}

// An opened cloud of intensities alone: the modes it lacks are disabled and say why; Automatic,
// ticked at the first start, shows its intensities. Without the cloud every mode is offered again.
TEST_F(PictureMenuTest, ModesTheOpenCloudLacksAreDisabledAndAutomaticFitsIt) {
  PointSet points;
  for (int i = 0; i < 3000; ++i) {
    ScenePoint p{0, (i % 50) * 8.0 - 200, 0, (i / 50) * 6.0 - 180};
    p.Has = paIntensity;
    p.Intensity = std::uint16_t(i * 17);
    points.push_back(p);
  }
  auto cloud = std::make_shared<const CloudPoints>(CloudOfPoints(points));
  form.Points.SetCloud(cloud);
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  const QList<QAction*> modes = form.Image1Menu->ColourMenu->actions();
  ASSERT_EQ(modes.size(), 6);
  EXPECT_TRUE(modes[5]->isChecked()) << "Automatic at the first start";
  EXPECT_FALSE(modes[1]->isEnabled());
  EXPECT_EQ(modes[1]->toolTip(), QStringLiteral("The open cloud's points have no colours"));
  EXPECT_EQ(modes[1]->whatsThis(), modes[1]->toolTip());
  EXPECT_FALSE(modes[4]->isEnabled());
  EXPECT_EQ(modes[4]->toolTip(), QStringLiteral("The open cloud's points have no classes"));
  for (int enabled : {0, 2, 3, 5})
    EXPECT_TRUE(modes[enabled]->isEnabled()) << enabled;
  RenderSettings intensity;
  intensity.Colour = ColourMode::Intensity;
  EXPECT_TRUE(samePicture(form.Image1->Picture(), rendered(intensity)));

  QTest::mouseClick(form.Button2, Qt::LeftButton); // random data in the cloud's place
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  for (QAction* mode : modes)
    EXPECT_TRUE(mode->isEnabled()) << mode->text().toStdString();
  EXPECT_TRUE(samePicture(form.Image1->Picture(), rendered(RenderSettings{}))) << "the scenes keep the inks";
}

// F11 gives the picture the whole screen and hides the bars; an opened cloud is then drawn at the
// size of its area. Escape brings the bars back.
TEST_F(PictureMenuTest, FullScreenDrawsAnOpenedCloudAtTheSizeOfItsArea) {
  PointSet points;
  for (int i = 0; i < 500; ++i)
    points.push_back(ScenePoint{0, (i % 25) * 10.0 - 120, 0, (i / 25) * 10.0 - 100});
  form.Points.SetCloud(std::make_shared<const CloudPoints>(CloudOfPoints(points)));
  QTest::keyClick(&form, Qt::Key_F11);
  EXPECT_TRUE(form.FullScreen());
  EXPECT_TRUE(form.Image1Menu->FullScreen->isChecked());
  EXPECT_FALSE(form.Panel1->isVisible());
  EXPECT_FALSE(form.Panel2->isVisible());
  form.Button1Click(); // the button is hidden with its bar
  const QSize area = form.Image1->size() * form.Image1->devicePixelRatioF();
  EXPECT_EQ(QSize(form.Renderer->Picture().Width(), form.Renderer->Picture().Height()), area);
  EXPECT_NE(area, QSize(1200, 800));
  // With the Rotate box hidden, Ctrl+R (or the menu's twin) stops and starts the turning.
  form.CheckBox1->setChecked(true);
  EXPECT_TRUE(form.Image1Menu->Rotate->isChecked());
  QTest::keyClick(form.Image1, Qt::Key_R, Qt::ControlModifier);
  EXPECT_FALSE(form.CheckBox1->isChecked());
  EXPECT_FALSE(form.Image1Menu->Rotate->isChecked());

  QTest::keyClick(form.Image1, Qt::Key_Escape); // the picture has the focus, the bars hidden
  EXPECT_FALSE(form.FullScreen());
  EXPECT_TRUE(form.Panel1->isVisible());
  EXPECT_TRUE(form.Panel2->isVisible());
}

// Point size and shading, as the menu picks them, draw at once what the renderer draws with them.
TEST_F(PictureMenuTest, PointSizeAndShadingShowTheRenderersPicture) {
  showSphereAndCube();
  PictureMenu& menu = *form.Image1Menu;
  menu.SizeMenu->actions()[5]->trigger();        // 5 pixels
  menu.ShadingMenu->actions()[1]->trigger();     // eye-dome lighting
  menu.ShadingMenu->actions().back()->trigger(); // strong
  const RenderSettings settings = form.CurrentSettings();
  EXPECT_EQ(settings.Size, PointSize::Five);
  EXPECT_EQ(settings.Shade, Shading::EyeDome);
  EXPECT_EQ(settings.ShadingStrength, 2);
  EXPECT_TRUE(samePicture(form.Image1->Picture(), rendered(settings)));
  EXPECT_FALSE(samePicture(form.Image1->Picture(), rendered(RenderSettings{})));
  menu.SizeMenu->actions()[0]->trigger();
  menu.ShadingMenu->actions()[0]->trigger();
  menu.ShadingMenu->actions()[4]->trigger(); // medium, after a separator
  EXPECT_TRUE(samePicture(form.Image1->Picture(), rendered(RenderSettings{})));
}

TEST_F(PictureMenuTest, ChoicesAreKeptForTheNextRun) {
  form.Image1Menu->GlassesMenu->actions()[5]->trigger(); // amber/blue
  form.Image1Menu->ColourMenu->actions()[1]->trigger();  // true colour
  form.Image1Menu->StereoMenu->actions()[4]->trigger();  // interlaced
  form.Image1Menu->MethodMenu->actions()[2]->trigger();  // half colour
  {
    TForm1 next;
    EXPECT_EQ(next.Image1Menu->Glasses().Name, "amber-blue");
    EXPECT_EQ(next.Image1Menu->Colour(), ColourMode::Rgb);
    EXPECT_EQ(next.Image1Menu->Stereo(), StereoFormat::Interlaced);
    EXPECT_EQ(next.Image1Menu->Method(), AnaglyphMethod::HalfColour);
    // The fields keep their start values whatever was chosen.
    EXPECT_EQ(next.IOEdit1->Value(), 100);
  }
  // Back to the start choices, for the tests after this one.
  for (QMenu* m : {form.Image1Menu->GlassesMenu, form.Image1Menu->ColourMenu, form.Image1Menu->StereoMenu,
                   form.Image1Menu->MethodMenu})
    m->actions()[0]->trigger();
}

TEST_F(PictureMenuTest, PictureShowsOnlyItsFourColoursFittedOrNotOnAnyScreenDensity) {
  showSphereAndCube();
  const std::set<TColor> four = {clWhite, clBlack, clRed, clCyan};
  struct Case {
    QSize Window;
    bool Fit;
    QSize Picture;
  } const cases[] = {
      {{1237, 831}, false, {1200, 800}}, // today's window: the picture at its size
      {{2037, 1331}, false, {1200, 800}},
      {{2037, 1331}, true, {1950, 1300}}, // 2000 x 1300 area: scaled by 1.625, proportions kept
      {{737, 531}, false, {700, 466}},    // shrunk to fit, as at start
      {{737, 531}, true, {700, 466}},
  };
  for (const Case& c : cases) {
    form.resize(c.Window);
    if (form.Image1Menu->FitToWindow->isChecked() != c.Fit)
      QTest::keyClick(form.Button1, Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(form.Image1->FitToWindow(), c.Fit);
    EXPECT_EQ(form.Image1->PictureRect().size(), c.Picture) << c.Window.width();
    for (const qreal density : {1.0, 2.0}) {
      const QImage image = painted(density);
      EXPECT_EQ(coloursIn(image, pictureOnDevice(density)), four) << c.Window.width() << " " << density;
    }
  }
}

TEST_F(PictureMenuTest, SavedPictureIsTheShownOneAsA24BitPng) {
  showSphereAndCube();
  QTest::keyClick(form.Button1, Qt::Key_F, Qt::ControlModifier); // a fitted view still saves 1200 x 800
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("picture.png"));
  saveAs(name);
  ASSERT_TRUE(errors.empty()) << errors.front();
  const QImage saved(name);
  EXPECT_EQ(saved.size(), QSize(1200, 800));
  EXPECT_TRUE(samePicture(saved, rendered(form.CurrentSettings())));
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray header = file.read(26);
  EXPECT_EQ(header.mid(1, 3), "PNG");
  EXPECT_EQ(int(header[24]), 8); // bits per channel
  EXPECT_EQ(int(header[25]), 2); // truecolour without alpha
}

TEST_F(PictureMenuTest, SaveNamesAFileThatCannotBeWrittenAndWhy) {
  QTemporaryDir dir;
  saveAs(dir.filePath(QStringLiteral("picture.jpg")));
  saveAs(dir.filePath(QStringLiteral("no-such-folder/picture.png")));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("picture.jpg': only PNG is written"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("picture.png': No such file or directory"), std::string::npos) << errors[1];
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("picture.jpg"))));

  form.SetSaveDialogRunner([](QFileDialog&) { return std::nullopt; }); // cancelled
  QTest::keyClick(form.Button1, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(errors.size(), 2u);
}

TEST_F(PictureMenuTest, CtrlCCopiesThePicture) {
  showSphereAndCube();
  QTest::keyClick(form.Button1, Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(samePicture(QGuiApplication::clipboard()->image(), rendered(form.CurrentSettings())));
}

TEST_F(PictureMenuTest, EveryControlSaysWhatItDoesInOneLine) {
  const QWidget* const controls[] = {form.Image1,    form.TrackBar1, form.Button1,   form.CheckBox1,
                                     form.Label1,    form.IOEdit1,   form.Label2,    form.IOEdit2,
                                     form.Button3,   form.Button4,   form.Button2,   form.CheckBox2,
                                     form.CheckBox3, form.Button5,   form.SpinEdit1, form.CheckBox4};
  for (const QWidget* control : controls) {
    EXPECT_FALSE(control->toolTip().isEmpty()) << control->metaObject()->className();
    EXPECT_FALSE(control->toolTip().contains('\n'));
  }
  EXPECT_TRUE(form.Button5->toolTip().contains(QStringLiteral("as many random points on a sphere")));
}

} // namespace
} // namespace stelvane
