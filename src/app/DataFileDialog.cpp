#include "app/DataFileDialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QRegularExpression>

namespace stelvane {

DataFileDialog::DataFileDialog(QWidget* Parent, const QString& Caption) : QFileDialog(Parent, Caption) {
  // Qt's own dialog on every desktop, so the rules below hold everywhere.
  setOption(QFileDialog::DontUseNativeDialog);
  // Queued, so it runs after the dialog has applied the filter's own patterns.
  connect(this, &QFileDialog::filterSelected, this, &DataFileDialog::useNameFilter, Qt::QueuedConnection);
}

// "*.*" means every file, as on the platform the filter texts come from; Qt's pattern would skip
// names without a dot.
void DataFileDialog::useNameFilter(const QString& Filter) {
  static const QRegularExpression patternList(QStringLiteral("\\(([^()]*)\\)\\s*$"));
  const QRegularExpressionMatch match = patternList.match(Filter);
  QStringList patterns = (match.hasMatch() ? match.captured(1) : Filter).split(u' ', Qt::SkipEmptyParts);
  if (!patterns.contains(QStringLiteral("*.*")))
    return;
  patterns.replaceInStrings(QRegularExpression(QStringLiteral("^\\*\\.\\*$")), QStringLiteral("*"));
  if (auto* model = findChild<QFileSystemModel*>())
    model->setNameFilters(patterns);
}

std::optional<QString> DataFileDialog::Choose() {
  if (exec() != QDialog::Accepted || chosenFile.isEmpty())
    return std::nullopt;
  return chosenFile;
}

QString DataFileDialog::typedFile() const {
  const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  const QString typed = edit ? edit->text().trimmed() : QString();
  if (typed.isEmpty())
    return typed;
  return directory().absoluteFilePath(typed);
}

void DataFileDialog::showEvent(QShowEvent* Event) {
  QFileDialog::showEvent(Event);
  useNameFilter(selectedNameFilter());
}

// A typed name that exists opens as typed; the default extension only completes a name that does not.
void DataFileDialog::accept() {
  const QString typed = typedFile();
  const QFileInfo info(typed);
  if (!typed.isEmpty() && info.exists() && !info.isDir() && !defaultSuffix().isEmpty()) {
    heldSuffix = defaultSuffix();
    setDefaultSuffix(QString());
    // While the name was typed, the list picked the name with the extension; pick it as typed.
    selectFile(typed);
  }
  QFileDialog::accept();
  if (!heldSuffix.isEmpty()) { // refused, or done: either way the extension is back for next time
    setDefaultSuffix(heldSuffix);
    heldSuffix.clear();
  }
}

void DataFileDialog::done(int Result) {
  hideCompletions();
  chosenFile = Result == QDialog::Accepted && !selectedFiles().isEmpty() ? selectedFiles().constFirst() : QString();
  QFileDialog::done(Result);
}

// The file-name completion popup is a window of its own with the mouse grabbed; left open it
// would take the next click anywhere in the main window.
void DataFileDialog::hideCompletions() {
  for (QCompleter* completer : findChildren<QCompleter*>())
    if (completer->popup() && completer->popup()->isVisible())
      completer->popup()->hide();
}

} // namespace stelvane
