#include "ioctrl/Beep.h"

#include <QApplication>
#include <utility>

namespace stelvane {

namespace {

TBeepHandler& InstalledHandler() {
  static TBeepHandler Handler;
  return Handler;
}

} // namespace

void Beep() {
  if (const TBeepHandler& Handler = InstalledHandler())
    Handler();
  else
    QApplication::beep();
}

TBeepHandler SetBeepHandler(TBeepHandler Handler) {
  return std::exchange(InstalledHandler(), std::move(Handler));
}

} // namespace stelvane
