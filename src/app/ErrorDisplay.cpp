#include "app/ErrorDisplay.h"

#include "common/Errors.h"
#include "ioctrl/Cp1252.h"

#include <QApplication>
#include <QMessageBox>

namespace stelvane {

namespace {

void showErrorBox(const std::string& Text) {
  // The box runs its own event loop and the animation timer keeps firing behind it; a draw that
  // fails again meanwhile must not stack a second box on the first.
  static bool showing = false;
  if (showing)
    return;
  showing = true;
  QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Stelvane"), Cp1252ToQString(Text));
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
