// Saves a picture of the viewer window with the unit sphere and random data, for the docs:
//   xvfb-run build/tests/app/stelvane_viewer_screenshot docs/viewer.png
#include "app/StelvaneMain.h"

#include <QApplication>
#include <QEventLoop>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  stelvane::TForm1 form;
  form.show();
  form.Button4->click();
  form.Button2->click();
  // A few turns, so the picture is a moment of the running animation.
  QEventLoop loop;
  QTimer::singleShot(300, &loop, &QEventLoop::quit);
  loop.exec();
  if (!form.grab().save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
