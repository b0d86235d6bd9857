#pragma once

#include <QApplication>

namespace stelvane {

// The one application object a widget test program needs; made on first use.
inline QApplication& QtTestApp() {
  static int argc = 1;
  static char name[] = "stelvane-test";
  static char* argv[] = {name, nullptr};
  static QApplication application(argc, argv);
  return application;
}

} // namespace stelvane
