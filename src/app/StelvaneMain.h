#pragma once

#include "app/DataFileDialog.h"
#include "app/FramePacer.h"
#include "app/ImageView.h"
#include "app/PictureGestures.h"
#include "app/PictureMenu.h"
#include "ioctrl/IOEdit.h"
#include "scene/Scene.h"
#include "scene/StereoRenderer.h"

#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;

namespace stelvane {

class CloudNavigator;
class CloudSaver;
class OpenController;
class PickController;
class PointPanel;

// The viewer's main window: the anaglyph image, the tilt slider, the bar of buttons and fields,
// the animation timer, and the scene and bitmaps they work on.
class TForm1 : public QWidget {
  Q_OBJECT

public:
  // Runs the open-file dialog; the chosen file's name, or nothing when the user cancelled.
  using OpenDialogRunner = std::function<std::optional<QString>(DataFileDialog& Dialog)>;
  // Runs the save dialog of the picture; the chosen name, or nothing when the user cancelled.
  using SaveDialogRunner = std::function<std::optional<QString>(QFileDialog& Dialog)>;

  // Time spent per part of the draws so far, for the speed benchmark.
  struct DrawProfile {
    std::chrono::nanoseconds Render{};
    std::chrono::nanoseconds HandOff{};
    long Draws = 0;
  };

  explicit TForm1(QWidget* Parent = nullptr);
  ~TForm1() override;

  void FormCreate();
  void FormDestroy();
  void Button1Click();
  void Button2Click();
  void Timer1Timer();
  void Button3Click();
  void Button4Click();
  void Button5Click();

  // Replaces how Button3Click shows OpenDialog1 (tests answer for the user); empty restores exec().
  void SetOpenDialogRunner(OpenDialogRunner Runner);
  const DrawProfile& Profile() const noexcept { return profile; }

  // The picture's context menu and its shortcuts: "Save Picture As..." asks for a name through
  // the dialog runner and writes the shown picture as PNG; Copy puts it on the clipboard.
  void SavePictureAs();
  void CopyPicture();
  // Replaces how SavePictureAs shows its dialog; empty restores exec().
  void SetSaveDialogRunner(SaveDialogRunner Runner);
  // The settings the controls hold right now, as the renderer takes them.
  RenderSettings CurrentSettings() const;
  // The height the importer and the sphere generator scale to.
  int BitmapHeight() const noexcept;
  // Where the data set came from (a file's name), for the picture's accessible name; and what the
  // window's title says of it ("survey.laz - 10 of 40 points"), nothing for a data set that the
  // import or a generator made.
  void SetDataSetName(const QString& Name, const QString& Title = {});
  // "Point Limit...": asks for the most points the next opens keep and keeps the answer.
  void EditPointLimit();
  // "Node Cache...": asks for the megabytes a COPC file's decoded nodes may keep and keeps the answer.
  void EditNodeCache();

  ImageView* Image1;
  QFrame* Panel1;
  QPushButton* Button1;
  QPushButton* Button2;
  TIOEdit* IOEdit1;
  TIOEdit* IOEdit2;
  QCheckBox* CheckBox1;
  QTimer* Timer1;
  QPushButton* Button3;
  DataFileDialog* OpenDialog1 = nullptr; // made at first use, then kept so it remembers its folder
  QPushButton* Button4;
  QLabel* Label1;
  QLabel* Label2;
  QCheckBox* CheckBox2;
  QCheckBox* CheckBox3;
  QFrame* Panel2;
  QSlider* TrackBar1;
  QPushButton* Button5;
  QSpinBox* SpinEdit1;
  QCheckBox* CheckBox4;

  PictureMenu* Image1Menu;         // Image1's context menu
  PictureGestures* Image1Gestures; // the mouse on Image1: turn, tilt, zoom, pick
  PointPanel* Inspector;       // beside Image1, hidden at start
  PickController* Picking;         // picks, measures, and the classes and heights shown
  CloudNavigator* Navigator;       // the view's keys and menu items, and an opened cloud's camera

  // Owns the picture that stands in for RedBitmap and CyanBitmap; alive from FormCreate to FormDestroy.
  std::unique_ptr<StereoRenderer> Renderer;
  Scene Points; // DataPoints and SpherePoints
  OpenController* Opening; // Ctrl+O, drops and the reading thread
  CloudSaver* Saving;      // "Save Cloud As..." and the writing thread

private:
  void createControls();
  void createBottomBar();
  void layOutControls();
  void chainTabOrder();
  void connectHandlers();
  DataFileDialog& openDialog();
  void paceTimer();
  void createPictureMenu();
  QFileDialog& saveDialog();
  QImage shownPicture() const;
  void describePicture();
  void fitRendererToView();
  std::pair<int, int> viewSize() const; // of each eye's picture, for the area that shows it
  ColourMode chosenColour() const;
  void offerColours();

protected:
  void resizeEvent(QResizeEvent* Event) override;

public:
  // Full screen: the picture alone on the whole screen, the bars hidden; F11 or Escape leaves.
  void SetFullScreen(bool On);
  bool FullScreen() const noexcept { return fullScreen; }

private:
  bool fullScreen = false;
  QRect normalGeometry; // the window's place before full screen
  QObject* leaveFullScreen = nullptr; // Escape's watcher on the full-screen picture

  OpenDialogRunner openDialogRunner;
  SaveDialogRunner saveDialogRunner; // empty: exec()
  QFileDialog* savePictureDialog = nullptr;
  FramePacer pacer{FramePacer::PeriodOf(0)};
  DrawProfile profile;
  bool turnWithDraw = false; // Timer1Timer's turn, left to the draw its click starts
  // The share of a frame's time an opened cloud's draw may take, the rest left for showing it.
  static constexpr double DrawShareOfFrame = 0.5;
  // At rest nothing else needs the frame: refining may take most of it.
  static constexpr double RefineShareOfFrame = 0.8;
  static constexpr std::size_t MinimumSample = 100000;
  double drawNanosPerPoint = 5; // learnt from the draws of opened clouds
  std::size_t framePoints(double Share) const noexcept;
  void learnDrawSpeed(std::chrono::nanoseconds Took, std::size_t Sample) noexcept;
  void refinePicture();
  void completePicture();
  std::string dataSetName;   // UTF-8
};

} // namespace stelvane
