#include "app/StelvaneMain.h"

#include "app/CloudNavigator.h"
#include "app/ControlTips.h"
#include "app/ErrorDisplay.h"
#include "app/CloudSaver.h"
#include "app/CloudStreamer.h"
#include "app/OpenController.h"
#include "app/PickController.h"
#include "app/PointPanel.h"
#include "app/PictureDescription.h"
#include "app/WholeNumberSpinBox.h"
#include "formats/PointImport.h"
#include "scene/Animation.h"
#include "scene/ColourChoice.h"
#include "scene/Generators.h"
#include "scene/StereoLayout.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace stelvane {

namespace {

constexpr int ClientWidth = 1237;
constexpr int ClientHeight = 831;
constexpr int LeftPanelWidth = 37;
constexpr int BottomPanelHeight = 31;

// The form's "MS Sans Serif" 8 pt, or the nearest sans-serif face the system has: the narrow ones
// first, since the stored control widths were measured with that narrow face.
QFont formFont() {
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                    QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                    QStringLiteral("DejaVu Sans Condensed")});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  return font;
}

QFrame* sunkenPanel(QWidget* Parent) {
  auto* panel = new QFrame(Parent);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setLineWidth(1);
  return panel;
}

template <typename Control> Control* placed(Control* C, int Left, int Top, int Width, int Height) {
  C->setGeometry(Left, Top, Width, Height);
  return C;
}

// The stored label widths fit the original narrow face; with a wider one the caption grows toward
// its field, up to two pixels before it, and is condensed only where even that is too little.
void fitCaption(QLabel* Label, const QWidget* Field) {
  const int room = Field->x() - 2 - Label->x();
  QFont font = Label->font();
  for (int stretch = 100; stretch > 50 && QFontMetrics(font).horizontalAdvance(Label->text()) > room; stretch -= 5)
    font.setStretch(stretch - 5);
  Label->setFont(font);
  const QFontMetrics metrics(font);
  Label->resize(std::clamp(metrics.horizontalAdvance(Label->text()), Label->width(), std::max(room, Label->width())),
                std::max(Label->height(), metrics.height()));
}

std::optional<QString> execDialog(DataFileDialog& Dialog) {
  return Dialog.Choose();
}

} // namespace

TForm1::TForm1(QWidget* Parent)
    : QWidget(Parent), openDialogRunner(execDialog) {
  setWindowTitle(QStringLiteral("Stelvane"));
  setFont(formFont());
  createControls();
  layOutControls();
  chainTabOrder();
  connectHandlers();
  createPictureMenu();
  SetControlTips(*this);
  describePicture();
  resize(ClientWidth, ClientHeight);
  if (const QScreen* s = screen())
    move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), s->availableGeometry()).topLeft());
  FormCreate();
  Points.Camera.Exaggeration = ExaggerationSetting();
  Opening = new OpenController(*this);
  Image1Menu->AddFirst(Opening->OpenAction());
  Saving = new CloudSaver(*this, *Opening);
  Image1Menu->insertAction(Image1Menu->actions().value(1), Saving->SaveAction());
  Image1Menu->insertAction(Image1Menu->actions().value(2), Opening->OpenUrlAction());
  // Running from creation on; QTimer never queues missed ticks, so they cannot pile up.
  Timer1->start();
}

TForm1::~TForm1() {
  // The controls' own destruction still sends events, and by then this object is only a QWidget:
  // the helpers that watch this window must not see them.
  Image1->removeEventFilter(Image1Gestures);
  removeEventFilter(Opening);
  FormDestroy();
}

void TForm1::createControls() {
  Image1 = new ImageView(this);
  Inspector = new PointPanel(this);
  Panel1 = sunkenPanel(this);
  createBottomBar();
  // One animation step per frame the screen shows: a 1 ms timer would turn the scene many times
  // between two frames and keep a core busy.
  Timer1 = new QTimer(this);
  Timer1->setTimerType(Qt::PreciseTimer);
  Timer1->setInterval(int(std::chrono::ceil<std::chrono::milliseconds>(pacer.Period()).count()));
  Panel2 = sunkenPanel(this);
  TrackBar1 = new QSlider(Qt::Vertical, Panel2);
  TrackBar1->setRange(-90, 90);
  TrackBar1->setValue(0);
  // -90 at the top, and the arrow keys move the thumb the way they point.
  TrackBar1->setInvertedAppearance(true);
  TrackBar1->setInvertedControls(true);
  TrackBar1->setFocusPolicy(Qt::StrongFocus);
  TrackBar1->setAccessibleName(QStringLiteral("Tilt"));
  // Reached by Tab, so that its menu opens from the keyboard; a click on it still leaves the focus alone.
  Image1->setFocusPolicy(Qt::TabFocus);
}

void TForm1::createBottomBar() {
  QWidget* p = Panel1;
  Button1 = placed(new QPushButton(QStringLiteral("Draw once"), p), 8, 4, 75, 21);
  CheckBox1 = placed(new QCheckBox(QStringLiteral("Rotate"), p), 92, 6, 61, 17);
  CheckBox1->setChecked(true);
  Label1 = placed(new QLabel(QStringLiteral("Eye spacing:"), p), 176, 7, 61, 13);
  IOEdit1 = placed(new TIOEdit(p), 240, 4, 49, 21);
  Label2 = placed(new QLabel(QStringLiteral("Screen distance:"), p), 300, 7, 80, 13);
  IOEdit2 = placed(new TIOEdit(p), 384, 4, 61, 21);
  Button3 = placed(new QPushButton(QStringLiteral("Import Data"), p), 460, 4, 75, 21);
  Button4 = placed(new QPushButton(QStringLiteral("Create Unit Sphere"), p), 544, 4, 101, 21);
  Button2 = placed(new QPushButton(QStringLiteral("Add Random Data"), p), 648, 4, 101, 21);
  CheckBox2 = placed(new QCheckBox(QStringLiteral("Connect Dots"), p), 760, 6, 97, 17);
  CheckBox3 = placed(new QCheckBox(QStringLiteral("Invert"), p), 852, 6, 53, 17);
  Button5 = placed(new QPushButton(QStringLiteral("Button5"), p), 916, 4, 75, 25);
  SpinEdit1 = placed(new WholeNumberSpinBox(p), 1004, 4, 121, 22);
  // Equal bounds mean none: any whole number, negative ones included.
  SpinEdit1->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  SpinEdit1->setValue(1);
  CheckBox4 = placed(new QCheckBox(QStringLiteral("Sph Dots"), p), 1136, 8, 97, 17);
  fitCaption(Label1, IOEdit1);
  fitCaption(Label2, IOEdit2);
  // What a screen reader says: the fields are named by their labels; the captions that say
  // nothing of what a control does get names that do.
  Label1->setBuddy(IOEdit1);
  Label2->setBuddy(IOEdit2);
  Button5->setAccessibleName(QStringLiteral("Add random sphere points"));
  SpinEdit1->setAccessibleName(QStringLiteral("Sphere points to add"));
  for (TIOEdit* edit : {IOEdit1, IOEdit2}) {
    edit->setCursor(Qt::IBeamCursor);
    edit->setFocusPolicy(Qt::StrongFocus);
    edit->SetBorderStyle(bsSingle);
    edit->SetCommID(0);
    edit->SetCommSync(false);
    edit->SetAcceptDrops(false);
  }
  IOEdit1->SetValue(100);
  IOEdit2->SetValue(4000);
  for (QWidget* w : std::initializer_list<QWidget*>{Button1, Button2, Button3, Button4, Button5, CheckBox1,
                                                    CheckBox2, CheckBox3, CheckBox4, SpinEdit1})
    w->setFocusPolicy(Qt::StrongFocus);
}

// Panel2 docked left, Panel1 along the bottom under both, Image1 in what is left.
void TForm1::layOutControls() {
  Panel2->setFixedWidth(LeftPanelWidth);
  Panel1->setFixedHeight(BottomPanelHeight);
  Image1->setMinimumSize(0, 0);
  Image1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

  auto* trackLayout = new QVBoxLayout(Panel2);
  trackLayout->setContentsMargins(5, 5, 5, 5); // the border width, inside the 1 pixel bevel
  TrackBar1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  trackLayout->addWidget(TrackBar1);

  auto* upper = new QHBoxLayout;
  upper->setContentsMargins(0, 0, 0, 0);
  upper->setSpacing(0);
  upper->addWidget(Panel2);
  upper->addWidget(Image1, 1);
  upper->addWidget(Inspector);

  auto* form = new QVBoxLayout(this);
  form->setContentsMargins(0, 0, 0, 0);
  form->setSpacing(0);
  form->addLayout(upper, 1);
  form->addWidget(Panel1);
}

// The order in which the controls are seen: along the bottom bar from left to right, then the
// tilt slider and the picture above it, and round to the bar again.
void TForm1::chainTabOrder() {
  QWidget* const chain[] = {Button1,   CheckBox1, IOEdit1, IOEdit2,   Button3,   Button4,   Button2,
                            CheckBox2, CheckBox3, Button5, SpinEdit1, CheckBox4, TrackBar1, Image1};
  for (std::size_t i = 0; i + 1 < std::size(chain); ++i)
    QWidget::setTabOrder(chain[i], chain[i + 1]);
  Button1->setFocus();
}

void TForm1::connectHandlers() {
  auto handle = [this](QPushButton* Button, void (TForm1::*Handler)()) {
    connect(Button, &QPushButton::clicked, this,
            [this, Handler] { RunHandler([&] { (this->*Handler)(); }); });
  };
  handle(Button1, &TForm1::Button1Click);
  handle(Button2, &TForm1::Button2Click);
  handle(Button3, &TForm1::Button3Click);
  handle(Button4, &TForm1::Button4Click);
  handle(Button5, &TForm1::Button5Click);
  connect(Timer1, &QTimer::timeout, this, [this] {
    paceTimer();
    RunHandler([&] { Timer1Timer(); });
  });
}

// Sets the wait for the next tick before this one's step runs, so a slow step or an error box
// does not hold the next tick back further.
void TForm1::paceTimer() {
  const QScreen* s = screen();
  pacer.SetPeriod(FramePacer::PeriodOf(s ? s->refreshRate() : 0));
  Timer1->setInterval(int(pacer.Step(FramePacer::Clock::now()).count()));
}

void TForm1::FormCreate() {
  Renderer = std::make_unique<StereoRenderer>(StereoRenderer::DefaultWidth, StereoRenderer::DefaultHeight, 0,
                                              StereoRenderer::OpaqueTop);
  Points = Scene{};
}

void TForm1::FormDestroy() {
  Timer1->stop();
  if (Renderer)
    Image1->SetPicture(Renderer->Picture()); // the view keeps a copy of its own, not the renderer's frame
  Renderer.reset();
}

// A mode the open cloud cannot show (its action is disabled) gives way to the one that fits it.
ColourMode TForm1::chosenColour() const {
  const ColourMode ticked = Image1Menu->Colour();
  return Points.Cloud && !MissingFor(ticked, *Points.Cloud).empty() ? ColourMode::Automatic : ticked;
}

RenderSettings TForm1::CurrentSettings() const {
  RenderSettings settings;
  settings.Tilt = TrackBar1->value();
  settings.EyeSpacing = IOEdit1->Value();
  settings.ScreenDistance = IOEdit2->Value();
  settings.ConnectDots = CheckBox2->isChecked();
  settings.SphereDots = CheckBox4->isChecked();
  settings.Invert = CheckBox3->isChecked();
  settings.Zoom = Image1Gestures->Zoom() * FitScale(Renderer->Width(), Renderer->Height());
  settings.RedInk = Image1Menu->Glasses().FirstInk;
  settings.CyanInk = Image1Menu->Glasses().SecondInk;
  settings.Colour = chosenColour();
  settings.Stereo = Image1Menu->Stereo();
  settings.Method = Image1Menu->Method();
  settings.Size = Image1Menu->Size();
  settings.Shade = Image1Menu->Shade();
  settings.ShadingStrength = Image1Menu->ShadingStrength();
  settings.Filter = Picking->Filter();
  return settings;
}

// The scenes and opened clouds are placed for the 1200 x 800 picture; a picture of another size
// scales them as it draws.
int TForm1::BitmapHeight() const noexcept {
  return StereoRenderer::DefaultHeight;
}

void TForm1::Button1Click() {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  // An opened cloud too large for a frame is drawn as a sample while the view moves; the timer
  // refines it at rest.
  const std::size_t sample = framePoints(DrawShareOfFrame);
  fitRendererToView();
  if (turnWithDraw) {
    turnWithDraw = false;
    Renderer->Step(Points, CurrentSettings(), sample);
  } else {
    Renderer->Draw(Points, CurrentSettings(), sample);
  }
  const auto drawn = Clock::now();
  learnDrawSpeed(drawn - start, Renderer->CloudPointsDrawn());
  Image1->ShowFrame(Renderer->Picture(), Renderer->ChangedRects());
  Picking->ViewChanged();
  describePicture();
  profile.Render += drawn - start;
  profile.HandOff += Clock::now() - drawn;
  ++profile.Draws;
}

void TForm1::Timer1Timer() {
  // A drag on the picture turns the scene by hand meanwhile; the timer itself never stops.
  Opening->Streamer().Follow(!CheckBox1->isChecked() && !Image1Gestures->Moving());
  if (Image1Gestures->Dragging())
    return;
  if (!CheckBox1->isChecked()) {
    if (!Image1Gestures->Moving())
      refinePicture();
    return;
  }
  // The draw passes over every point anyway, so it turns them on the way; a click that does not
  // draw (a disabled button) leaves the turn to be done here.
  turnWithDraw = true;
  Button1->click();
  if (turnWithDraw) {
    turnWithDraw = false;
    TurnScene(Points);
  }
}

// The points of an opened cloud one frame can draw: what the display's frame time leaves for
// drawing, at the speed the last draws showed. All of them for the other scenes.
std::size_t TForm1::framePoints(double Share) const noexcept {
  if (!Points.Cloud)
    return SIZE_MAX;
  const double budget = double(std::chrono::nanoseconds(pacer.Period()).count()) * Share;
  return std::size_t(std::max(budget / drawNanosPerPoint, double(MinimumSample)));
}

void TForm1::learnDrawSpeed(std::chrono::nanoseconds Took, std::size_t Sample) noexcept {
  // A view that shows few of the cloud's points says little of the speed a point takes.
  if (!Points.Cloud || Sample < MinimumSample / 10)
    return;
  const double drawn = double(std::min(Sample, Points.Cloud->Size()) + Points.SpherePoints.size());
  const double perPoint = double(Took.count()) / std::max(drawn, 1.0);
  // Smoothed, so that one slow frame (a page fault, another program) does not halve the next.
  drawNanosPerPoint = std::clamp(drawNanosPerPoint * 0.7 + perPoint * 0.3, 0.1, 1000.0);
}

// At rest the picture of an opened cloud grows by a frame's worth of points a tick until it
// shows every point.
void TForm1::refinePicture() {
  if (!Renderer || !Points.Cloud || Renderer->Complete())
    return;
  const auto start = std::chrono::steady_clock::now();
  const std::size_t points = framePoints(RefineShareOfFrame);
  Renderer->Refine(Points, points);
  learnDrawSpeed(std::chrono::steady_clock::now() - start, Renderer->CloudPointsDrawn());
  Image1->ShowFrame(Renderer->Picture(), Renderer->ChangedRects());
}

// A picture kept is the full one of a view at rest: the refinement still to come is done now.
void TForm1::completePicture() {
  if (CheckBox1->isChecked() || Image1Gestures->Dragging())
    return;
  while (Renderer && Points.Cloud && !Renderer->Complete())
    refinePicture();
}

void TForm1::Button2Click() {
  AddRandomData(Points.DataPoints);
  Points.DropCloud();
  SetDataSetName(QStringLiteral("random data"));
}

void TForm1::Button4Click() {
  CreateUnitSphere(Points.SpherePoints, BitmapHeight());
}

void TForm1::Button5Click() {
  AddSpherePoints(Points.SpherePoints, SpinEdit1->value());
}

void TForm1::Button3Click() {
  const std::optional<QString> fileName = openDialogRunner(openDialog());
  if (!fileName)
    return;
  ImportPoints(QFile::encodeName(*fileName).toStdString(), LocaleDecimalSeparator(), Points, BitmapHeight());
  SetDataSetName(QFileInfo(*fileName).fileName());
}

void TForm1::SetDataSetName(const QString& Name, const QString& Title) {
  dataSetName = Name.toStdString();
  setWindowTitle(Title.isEmpty() ? QStringLiteral("Stelvane") : Title + QStringLiteral(" - Stelvane"));
}

// The picture's name says what it shows; it changes with that, not with every frame of a turn.
void TForm1::describePicture() {
  const QString name = QString::fromStdString(DescribePicture(
      {dataSetName, Points.Cloud ? Points.Cloud->Size() : Points.DataPoints.size(), Points.SpherePoints.size(), TrackBar1->value(), Image1Menu->Stereo(),
       EffectiveColour(chosenColour(), Points.Cloud.get())}));
  if (name != Image1->accessibleName())
    Image1->setAccessibleName(name);
  offerColours();
}

void TForm1::SetOpenDialogRunner(OpenDialogRunner Runner) {
  openDialogRunner = Runner ? std::move(Runner) : OpenDialogRunner(execDialog);
}

DataFileDialog& TForm1::openDialog() {
  if (!OpenDialog1) {
    OpenDialog1 = new DataFileDialog(this, QStringLiteral("Select Data File..."));
    OpenDialog1->setNameFilters({QStringLiteral("CSV Files (*.csv)"), QStringLiteral("DAT Files (*.dat)"),
                                 QStringLiteral("all files (*.*)")});
    OpenDialog1->selectNameFilter(QStringLiteral("CSV Files (*.csv)"));
    OpenDialog1->setDefaultSuffix(QStringLiteral("dat"));
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setSizeGripEnabled(true);
  }
  return *OpenDialog1;
}

} // namespace stelvane
