#pragma once

#include <QFileDialog>

#include <optional>

namespace stelvane {

// The import's open-file dialog. Beside Qt's dialog it lists names without a dot under a "*.*"
// filter, opens an existing file as typed before trying the default extension, and leaves no
// completion popup behind to swallow the next click in the window.
class DataFileDialog : public QFileDialog {
  Q_OBJECT

public:
  explicit DataFileDialog(QWidget* Parent, const QString& Caption);

  // Shows the dialog modally; the chosen file, or nothing when the user cancelled.
  std::optional<QString> Choose();
  // The file the user chose at the last accept, as it exists on disk.
  const QString& ChosenFile() const noexcept { return chosenFile; }

  void accept() override;
  void done(int Result) override;

protected:
  void showEvent(QShowEvent* Event) override;

private:
  void useNameFilter(const QString& Filter);
  QString typedFile() const;
  void hideCompletions();

  QString chosenFile;
  QString heldSuffix; // the default extension, while a typed name that exists is accepted
};

} // namespace stelvane
