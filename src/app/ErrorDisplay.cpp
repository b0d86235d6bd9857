#include "app/ErrorDisplay.h"

#include "common/Errors.h"

#include <QApplication>
#include <QMessageBox>

namespace stelvane {

namespace {

// TODO(viewer): use the shared Windows-1252 conversion once the widgets land.
QString fromWindows1252(const std::string& Text) {
  return QString::fromLatin1(Text.data(), qsizetype(Text.size()));
}

void showErrorBox(const std::string& Text) {
  // The box runs its own event loop and the animation timer keeps firing behind it; a draw that
  // fails again meanwhile must not stack a second box on the first.
  static bool showing = false;
  if (showing)
    return;
  showing = true;
  QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Stelvane"), fromWindows1252(Text));
  showing = false;
}

ErrorDisplayFunction& currentDisplay() {
  static ErrorDisplayFunction display = showErrorBox;
  return display;
}

} // namespace

void SetErrorDisplay(ErrorDisplayFunction Display) {
  currentDisplay() = Display ? std::move(Display) : ErrorDisplayFunction(showErrorBox);
}

void ShowError(const std::exception& Error) {
  currentDisplay()(ErrorDisplayText(Error));
}

} // namespace stelvane
