#pragma once

#include "app/CloudOpener.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class QAction;
class QMenu;
class QTimer;

namespace stelvane {

class CloudStreamer;
class DataFileDialog;
class OpenProgressPanel;
class TForm1;

// The window's way to open point clouds: Ctrl+O and "Open..." show a file dialog, Ctrl+Shift+O and
// "Open URL..." ask for an address, a dropped file or link opens, and the file is read off the GUI thread. A
// panel shows the progress of a slow read and can cancel it; the data set changes only when a whole file has
// been read.
class OpenController : public QObject {
  Q_OBJECT

public:
  // Runs the file dialog; the chosen file, or nothing when the user cancelled.
  using DialogRunner = std::function<std::optional<QString>(DataFileDialog& Dialog)>;
  // Asks for an address; the text given, or nothing when the user cancelled.
  using UrlAsker = std::function<std::optional<QString>(QWidget* Parent)>;

  explicit OpenController(TForm1& Form);

  // Starts reading FileName (or an http:// or https:// address); a read already going on is
  // cancelled first.
  void Open(const QString& FileName);
  // Asks for the address of a point cloud and opens it; throws EStelvaneError for text that is
  // not an http:// or https:// address.
  void ShowOpenUrlDialog();
  // Shows the file dialog and opens the chosen file.
  void ShowOpenDialog();
  // Stops the current read; the data set stays as it was.
  void Cancel();
  bool Busy() const noexcept { return opener->Busy(); }

  // "Open..." with its shortcut Ctrl+O; the window carries it, and menus may add it.
  QAction* OpenAction() const noexcept { return openAction; }
  // "Open URL..." with its shortcut Ctrl+Shift+O.
  QAction* OpenUrlAction() const noexcept { return openUrlAction; }
  CloudOpener& Opener() noexcept { return *opener; }
  // Reads more of an opened COPC file's nodes as the view needs them.
  CloudStreamer& Streamer() noexcept { return *streamer; }
  OpenProgressPanel* ProgressPanel() const noexcept { return panel; }
  // The file the last completed open read, and the cloud it gave (to tell whether it is still shown).
  const QString& OpenedFile() const noexcept { return openedFile; }
  const void* OpenedCloud() const noexcept { return openedCloud; }
  // Replaces how the dialog is shown (tests answer for the user); empty restores exec().
  void SetDialogRunner(DialogRunner Runner);
  // Replaces how the address is asked for (tests answer for the user); empty restores the dialog.
  void SetUrlAsker(UrlAsker Asker);
  DataFileDialog& Dialog();

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void finished(OpenOutcome Outcome);
  void showCount(const CloudCount& Count);
  void showProgress();
  void followProgress();
  void stopProgress();

  TForm1& form;
  CloudOpener* opener;
  CloudStreamer* streamer;
  OpenProgressPanel* panel;
  QTimer* progressDelay; // a short read never shows the panel
  QTimer* progressPoll;
  QAction* openAction;
  QAction* openUrlAction;
  UrlAsker urlAsker;
  DataFileDialog* dialog = nullptr; // made at first use, then kept
  DialogRunner dialogRunner;
  QString openingName;
  QString openingFile;
  QString openedFile;
  QString openedName;
  const void* openedCloud = nullptr;
};

} // namespace stelvane
