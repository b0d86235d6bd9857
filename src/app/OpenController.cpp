#include "app/OpenController.h"

#include "app/AppSettings.h"

#include "app/CloudNavigator.h"
#include "app/CloudStreamer.h"
#include "app/DataFileDialog.h"
#include "app/ErrorDisplay.h"
#include "app/OpenProgressPanel.h"
#include "app/PickController.h"
#include "app/StelvaneMain.h"
#include "net/WebAddress.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

namespace stelvane {

namespace {

// A read shorter than this shows no panel at all.
constexpr int ProgressDelayMs = 330;
constexpr int ProgressPollMs = 50;
const QString FolderKey = QStringLiteral("OpenFolder");

struct FormatFilter {
  const char* Caption;
  std::initializer_list<const char*> Extensions;
};

const FormatFilter FormatFilters[] = {
    {"PLY files", {"ply"}},
    {"LAS files", {"las"}},
    {"LAZ and COPC files", {"laz"}}, // *.copc.laz among them
    {"Text files", {"csv", "txt", "xyz", "pts", "asc"}},
    {"gzip files", {"gz"}},
};

// Both letter cases, since names such as SCAN.LAS are common and patterns match case-sensitively here.
QString patterns(std::initializer_list<const char*> Extensions) {
  QStringList list;
  for (const char* e : Extensions) {
    const QString extension = QString::fromLatin1(e);
    list << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
  }
  return list.join(QLatin1Char(' '));
}

QStringList nameFilters() {
  QStringList all;
  QStringList filters;
  for (const FormatFilter& f : FormatFilters) {
    const QString p = patterns(f.Extensions);
    all << p;
    filters << QStringLiteral("%1 (%2)").arg(QString::fromLatin1(f.Caption), p);
  }
  filters.prepend(QStringLiteral("Point clouds (%1)").arg(all.join(QLatin1Char(' '))));
  filters << QStringLiteral("All files (*)");
  return filters;
}

std::optional<QString> execDialog(DataFileDialog& Dialog) {
  return Dialog.Choose();
}

std::optional<QString> askUrl(QWidget* Parent) {
  bool given = false;
  const QString text = QInputDialog::getText(
      Parent, QStringLiteral("Open URL"), QStringLiteral("Address of a point cloud (http:// or https://):"),
      QLineEdit::Normal, {}, &given);
  return given ? std::optional<QString>(text) : std::nullopt;
}

// The first local file or web address of a drag, if it carries any.
std::optional<QString> firstCloud(const QMimeData* Data) {
  if (!Data || !Data->hasUrls())
    return std::nullopt;
  for (const QUrl& url : Data->urls()) {
    if (url.isLocalFile())
      return url.toLocalFile();
    if (const QString address = url.toString(); IsWebAddress(address.toStdString()))
      return address;
  }
  return std::nullopt;
}

} // namespace

OpenController::OpenController(TForm1& Form)
    : QObject(&Form), form(Form), opener(new CloudOpener(this)), streamer(new CloudStreamer(Form)), panel(new OpenProgressPanel(Form.Image1)),
      progressDelay(new QTimer(this)), progressPoll(new QTimer(this)), urlAsker(askUrl),
      dialogRunner(execDialog) {
  opener->OnFinished = [this](OpenOutcome Outcome) { finished(std::move(Outcome)); };
  streamer->OnSwapped = [this](const CloudCount& Count) {
    openedCloud = form.Points.Cloud.get();
    showCount(Count);
  };
  connect(panel->CancelButton(), &QPushButton::clicked, this, &OpenController::Cancel);

  progressDelay->setSingleShot(true);
  progressDelay->setInterval(ProgressDelayMs);
  connect(progressDelay, &QTimer::timeout, this, &OpenController::showProgress);
  progressPoll->setInterval(ProgressPollMs);
  connect(progressPoll, &QTimer::timeout, this, &OpenController::followProgress);

  openAction = new QAction(QStringLiteral("Open..."), this);
  openAction->setShortcut(QKeySequence::Open);
  openAction->setShortcutContext(Qt::WindowShortcut);
  connect(openAction, &QAction::triggered, this, [this] { RunHandler([&] { ShowOpenDialog(); }); });
  Form.addAction(openAction);
  openUrlAction = new QAction(QStringLiteral("Open URL..."), this);
  openUrlAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
  openUrlAction->setShortcutContext(Qt::WindowShortcut);
  openUrlAction->setShortcutVisibleInContextMenu(true);
  connect(openUrlAction, &QAction::triggered, this, [this] { RunHandler([&] { ShowOpenUrlDialog(); }); });
  Form.addAction(openUrlAction);

  Form.setAcceptDrops(true);
  Form.installEventFilter(this);
}

void OpenController::Open(const QString& FileName) {
  stopProgress();
  const std::string name = IsWebAddress(FileName.toStdString()) ? FileName.toStdString()
                                                                : QFile::encodeName(FileName).toStdString();
  openingName =
      IsWebAddress(name) ? QString::fromStdString(WebFileName(name)) : QFileInfo(FileName).fileName();
  openingFile = FileName;
  OpenLimits limits{PointLimitSetting()};
  limits.CacheBytes = NodeCacheSetting() << 20;
  opener->Start(name, form.BitmapHeight(), limits);
  progressDelay->start();
}

void OpenController::ShowOpenDialog() {
  const std::optional<QString> fileName = dialogRunner(Dialog());
  if (!fileName)
    return;
  StelvaneSettings().setValue(FolderKey, QFileInfo(*fileName).absolutePath());
  Open(*fileName);
}

void OpenController::ShowOpenUrlDialog() {
  const std::optional<QString> text = urlAsker(&form);
  if (!text)
    return;
  const QString address = text->trimmed();
  if (!IsWebAddress(address.toStdString()))
    throw EStelvaneError("'" + address.toStdString() + "' is not an http:// or https:// address");
  Open(address);
}

void OpenController::SetUrlAsker(UrlAsker Asker) {
  urlAsker = Asker ? std::move(Asker) : UrlAsker(askUrl);
}

void OpenController::Cancel() {
  opener->Cancel();
  stopProgress();
}

void OpenController::SetDialogRunner(DialogRunner Runner) {
  dialogRunner = Runner ? std::move(Runner) : DialogRunner(execDialog);
}

DataFileDialog& OpenController::Dialog() {
  if (!dialog) {
    dialog = new DataFileDialog(&form, QStringLiteral("Open Point Cloud"));
    dialog->setNameFilters(nameFilters());
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setSizeGripEnabled(true);
    const QString folder = StelvaneSettings().value(FolderKey).toString();
    if (!folder.isEmpty() && QDir(folder).exists())
      dialog->setDirectory(folder);
  }
  return *dialog;
}

bool OpenController::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched != &form)
    return false;
  switch (Event->type()) {
  case QEvent::DragEnter:
  case QEvent::DragMove: {
    auto* drag = static_cast<QDropEvent*>(Event);
    if (!firstCloud(drag->mimeData()))
      return false;
    drag->acceptProposedAction();
    return true;
  }
  case QEvent::Drop: {
    auto* drop = static_cast<QDropEvent*>(Event);
    const std::optional<QString> file = firstCloud(drop->mimeData());
    if (!file)
      return false;
    drop->acceptProposedAction();
    RunHandler([&] { Open(*file); });
    return true;
  }
  default:
    return false;
  }
}

void OpenController::finished(OpenOutcome Outcome) {
  stopProgress();
  RunHandler([&] {
    if (Outcome.Error)
      std::rethrow_exception(Outcome.Error);
    streamer->Stop();
    form.Points.SetCloud(std::make_shared<const CloudPoints>(std::move(Outcome.Cloud)));
    openedFile = openingFile;
    openedName = openingName;
    openedCloud = form.Points.Cloud.get();
    form.TrackBar1->setValue(CloudNavigator::FirstTilt); // the first view, from above
    form.Picking->CloudOpened(QFile::encodeName(openingFile).toStdString(), Outcome.Count.ByNodes ? 0 : Outcome.Count.Step);
    showCount(Outcome.Count);
    // A person who opens a file wants to see it, also while "Rotate" is clear.
    form.Button1Click();
    if (Outcome.Stream)
      streamer->Start(std::move(Outcome.Stream), NameInMessages(openingFile.toStdString()));
  });
}

// "survey.laz - 10 of 40 points" where only some of the file's points are shown.
void OpenController::showCount(const CloudCount& Count) {
  form.SetDataSetName(openedName, Count.Sampled() ? openedName + QStringLiteral(" - ") +
                                                        QString::fromStdString(SampleText(Count))
                                                  : openedName);
}

void OpenController::showProgress() {
  if (!opener->Busy())
    return;
  panel->Begin(openingName);
  followProgress();
  progressPoll->start();
}

void OpenController::followProgress() {
  const CloudOpener::Progress progress = opener->CurrentProgress();
  panel->Follow(progress.Done, progress.Total);
}

void OpenController::stopProgress() {
  progressDelay->stop();
  progressPoll->stop();
  panel->hide();
}

} // namespace stelvane
