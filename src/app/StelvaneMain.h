#pragma once

#include "app/DataFileDialog.h"
#include "app/ImageView.h"
#include "ioctrl/IOEdit.h"
#include "scene/Scene.h"
#include "scene/StereoRenderer.h"

#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;

namespace stelvane {

class OpenController;

// The viewer's main window: the anaglyph image, the tilt slider, the bar of buttons and fields,
// the animation timer, and the scene and bitmaps they work on.
class TForm1 : public QWidget {
  Q_OBJECT

public:
  // Runs the open-file dialog; the chosen file's name, or nothing when the user cancelled.
  using OpenDialogRunner = std::function<std::optional<QString>(DataFileDialog& Dialog)>;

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
  // The settings the controls hold right now, as the renderer takes them.
  RenderSettings CurrentSettings() const;
  // The height the importer and the sphere generator scale to.
  int BitmapHeight() const noexcept;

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

  // Owns RedBitmap and CyanBitmap; alive from FormCreate to FormDestroy.
  std::unique_ptr<StereoRenderer> Renderer;
  Scene Points; // DataPoints and SpherePoints
  OpenController* Opening; // Ctrl+O, drops and the reading thread

private:
  void createControls();
  void createBottomBar();
  void layOutControls();
  void chainTabOrder();
  void connectHandlers();
  DataFileDialog& openDialog();

  OpenDialogRunner openDialogRunner;
  DrawProfile profile;
};

} // namespace stelvane
