#include "app/PickController.h"

#include "app/ClassesDialog.h"
#include "app/ErrorDisplay.h"
#include "app/HeightRangeDialog.h"
#include "app/PickMarks.h"
#include "app/PointPanel.h"
#include "app/StelvaneMain.h"
#include "common/ThreadPool.h"
#include "scene/CloudFilter.h"
#include "scene/DrawnPickView.h"
#include "scene/PointClasses.h"

#include <QAction>
#include <QPushButton>

#include <algorithm>
#include <limits>

namespace stelvane {

namespace {

QColor colourOf(TColor C) {
  return QColor(int(C >> 16 & 0xFF), int(C >> 8 & 0xFF), int(C & 0xFF));
}

} // namespace

PickController::PickController(TForm1& Form, PointPanel* Panel)
    : QObject(&Form), Inspector(Panel), form(Form) {
  Inspector->hide();
  Marks = new PickMarks(Form.Image1);
  ShowInspector = new QAction(QStringLiteral("Inspector"), this);
  ShowInspector->setCheckable(true);
  ShowInspector->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  ShowInspector->setShortcutVisibleInContextMenu(true);
  connect(ShowInspector, &QAction::toggled, this, &PickController::showInspector);
  Measure = new QAction(QStringLiteral("Measure"), this);
  Measure->setShortcut(QKeySequence(Qt::Key_M));
  Measure->setShortcutVisibleInContextMenu(true);
  // Plain keys are the edit fields' own: these work while the picture has the focus.
  Measure->setShortcutContext(Qt::WidgetShortcut);
  connect(Measure, &QAction::triggered, this, &PickController::StartMeasuring);
  EndMeasure = new QAction(QStringLiteral("End Measuring"), this);
  EndMeasure->setShortcut(QKeySequence(Qt::Key_Escape));
  EndMeasure->setShortcutContext(Qt::WidgetShortcut);
  connect(EndMeasure, &QAction::triggered, this, &PickController::StopMeasuring);
  Form.Image1->addAction(Measure);
  Form.Image1->addAction(EndMeasure);
  Classes = new QAction(QStringLiteral("Classes..."), this);
  connect(Classes, &QAction::triggered, this, &PickController::EditClasses);
  HeightRange = new QAction(QStringLiteral("Height Range..."), this);
  connect(HeightRange, &QAction::triggered, this, &PickController::EditHeightRange);
}

PickController::~PickController() = default;

// The window grows by the panel, so that the picture keeps its size beside it.
void PickController::showInspector(bool Shown) {
  if (Shown == Inspector->isVisible())
    return;
  // A fixed width, so that the layout gives the picture exactly what it had.
  const int width = Inspector->sizeHint().width();
  Inspector->setFixedWidth(width);
  Inspector->setVisible(Shown);
  if (!(form.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
    form.resize(form.width() + (Shown ? width : -width), form.height());
}

void PickController::CloudOpened(const std::string& FileName, std::uint64_t Step) {
  fileName = FileName;
  step = Step;
  filter = PointFilter{};
  classesOf = nullptr;
  CloudReplaced();
}

void PickController::CloudReplaced() {
  measuring = false;
  picked.clear();
  pickedDetails.clear();
  Inspector->Clear();
  Marks->SetMarks({}, {});
}

ThreadPool* PickController::pool() {
  if (!threads)
    threads = std::make_unique<ThreadPool>(StereoRenderer::DefaultThreads());
  return threads.get();
}

void PickController::ClickAt(QPoint At) {
  const QRect target = form.Image1->PictureRect();
  const QSize size = form.Image1->PictureSize();
  if (!form.Points.Cloud || target.isEmpty() || size.isEmpty() || !target.contains(At))
    return;
  form.Image1->setFocus(Qt::MouseFocusReason); // for M and Escape
  const double column = std::floor((At.x() - target.left()) * double(size.width()) / target.width());
  const double row = std::floor((At.y() - target.top()) * double(size.height()) / target.height());
  const auto hit = picker.Pick(form.Points, form.CurrentSettings(), form.Renderer->Width(),
                               form.Renderer->Height(), column, row, pool());
  if (!hit)
    return;
  RunHandler([&] {
    const PointDetails details = ReadPointDetails(fileName, *form.Points.Cloud, hit->Index, step);
    if (!measuring || picked.size() >= 2) {
      picked.clear();
      pickedDetails.clear();
    }
    picked.push_back(hit->Index);
    pickedDetails.push_back(details);
    showPicked(details);
    ViewChanged();
  });
}

void PickController::showPicked(const PointDetails& Details) {
  if (!ShowInspector->isChecked())
    ShowInspector->setChecked(true);
  Inspector->ShowPoint(Details);
  if (measuring && pickedDetails.size() == 2) {
    const PointDetails& a = pickedDetails[0];
    const double from[3] = {a.X, a.Y, a.Z}, to[3] = {Details.X, Details.Y, Details.Z};
    Inspector->ShowMeasurement(stelvane::Measure(from, to), a.Metres);
    Inspector->SetPrompt(QStringLiteral("Measuring: click the next first point, or press Escape."));
  } else if (measuring) {
    Inspector->ShowMeasurement(std::nullopt, false);
    Inspector->SetPrompt(QStringLiteral("Measuring: click the second point."));
  }
}

void PickController::ViewChanged() {
  if (picked.empty() || !form.Points.Cloud) {
    if (Marks->isVisible())
      Marks->SetMarks({}, {});
    return;
  }
  const RenderSettings settings = form.CurrentSettings();
  const int width = form.Renderer->Width(), height = form.Renderer->Height();
  const DrawnPickView view(form.Points.Camera, settings, width, height);
  // Where each eye's picture lies in the one shown, and the ink it is marked in.
  const bool pair = settings.Stereo != StereoFormat::Anaglyph;
  const StereoFormat format = settings.Stereo;
  auto inPicture = [&](double Column, double Row, bool Red) {
    if (format == StereoFormat::HalfSideBySide) // squeezed, the left (cyan) eye in the left half
      return QPointF(Column / 2 + (Red ? width / 2 : 0), Row);
    if (format == StereoFormat::HalfOverUnder)
      return QPointF(Column, Row / 2 + (Red ? height / 2 : 0));
    const bool second = Red ? format == StereoFormat::SideBySide || format == StereoFormat::OverUnder
                            : format == StereoFormat::CrossEyed;
    return QPointF(Column + (second && format != StereoFormat::OverUnder ? width : 0),
                   Row + (second && format == StereoFormat::OverUnder ? height : 0));
  };
  const QColor red = pair ? QColor(255, 128, 0) : colourOf(settings.RedInk);
  const QColor cyan = pair ? QColor(255, 128, 0) : colourOf(settings.CyanInk);
  std::vector<PickMarks::Ring> rings;
  std::vector<QPointF> reds, cyans;
  for (std::size_t index : picked) {
    const ScenePoint p = form.Points.Cloud->At(index);
    PickPlace at;
    if (!view.Place(p.X, p.Y, p.Z, at))
      continue;
    reds.push_back(inPicture(at.RedColumn, at.Row, true));
    cyans.push_back(inPicture(at.CyanColumn, at.Row, false));
    rings.push_back({reds.back(), red});
    rings.push_back({cyans.back(), cyan});
  }
  std::vector<PickMarks::Segment> segments;
  if (measuring && reds.size() == 2) {
    segments.push_back({reds[0], reds[1], red});
    segments.push_back({cyans[0], cyans[1], cyan});
  }
  Marks->SetMarks(std::move(rings), std::move(segments));
}

void PickController::StartMeasuring() {
  measuring = true;
  picked.clear();
  pickedDetails.clear();
  if (!ShowInspector->isChecked())
    ShowInspector->setChecked(true);
  Inspector->ShowMeasurement(std::nullopt, false);
  Inspector->SetPrompt(QStringLiteral("Measuring: click the first point."));
  ViewChanged();
}

void PickController::StopMeasuring() {
  if (!measuring)
    return;
  measuring = false;
  if (picked.size() > 1) { // the last pick stays picked
    picked.erase(picked.begin());
    pickedDetails.erase(pickedDetails.begin());
  }
  Inspector->ShowMeasurement(std::nullopt, false);
  Inspector->SetPrompt(QStringLiteral("Click a point of an opened file."));
  ViewChanged();
}

void PickController::SetFilter(const PointFilter& Filter) {
  filter = Filter;
  // Points no longer shown are no longer picked.
  if (form.Points.Cloud && !picked.empty()) {
    const CloudFilter shown(*form.Points.Cloud, filter);
    for (std::size_t i = picked.size(); i-- > 0;)
      if (shown.Active() && !shown.Shows(picked[i])) {
        picked.erase(picked.begin() + std::ptrdiff_t(i));
        pickedDetails.erase(pickedDetails.begin() + std::ptrdiff_t(i));
      }
    if (picked.empty())
      Inspector->Clear();
    else if (picked.size() == 1)
      Inspector->ShowMeasurement(std::nullopt, false);
  }
  form.Button1->click();
}

void PickController::EditClasses() {
  if (!form.Points.Cloud)
    return;
  if (classesOf != form.Points.Cloud.get()) {
    classCounts = ClassCounts(*form.Points.Cloud);
    classesOf = form.Points.Cloud.get();
  }
  auto* dialog = new ClassesDialog(classCounts, filter.Hidden, &form);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this, [this, dialog] {
    PointFilter f = filter;
    f.Hidden = dialog->Hidden();
    SetFilter(f);
  });
  dialog->open();
}

void PickController::EditHeightRange() {
  if (!form.Points.Cloud)
    return;
  // The file's own lowest and highest heights to start from.
  const CloudPoints& cloud = *form.Points.Cloud;
  double low = 0, high = 0;
  if (cloud.Size() > 0) {
    low = std::numeric_limits<double>::infinity(), high = -low;
    for (std::size_t i = 0; i < cloud.Size(); i += std::max<std::size_t>(1, cloud.Size() / 1000000)) {
      const std::array<double, 3> xyz = cloud.FileCoordinates(i);
      low = std::min(low, xyz[2]), high = std::max(high, xyz[2]);
    }
  }
  auto* dialog = new HeightRangeDialog(filter.Lowest, filter.Highest, low, high, &form);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this, [this, dialog] {
    PointFilter f = filter;
    f.Lowest = dialog->Lowest();
    f.Highest = dialog->Highest();
    SetFilter(f);
  });
  dialog->open();
}

} // namespace stelvane
