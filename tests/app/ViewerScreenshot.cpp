// Saves a picture of the viewer window with the unit sphere and random data, for the docs:
//   xvfb-run build/tests/app/stelvane_viewer_screenshot docs/viewer.png
// With --fitted the window is large and the picture fitted to it:
//   xvfb-run -s '-screen 0 2000x1400x24' build/tests/app/stelvane_viewer_screenshot docs/fitted.png --fitted
#include "app/StelvaneMain.h"

#include <QApplication>
#include <QEventLoop>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  const bool fitted = argc == 3 && std::strcmp(argv[2], "--fitted") == 0;
  if (argc != 2 && !fitted) {
    std::fprintf(stderr, "usage: %s OUTPUT.png [--fitted]\n", argv[0]);
    return 2;
  }
  stelvane::TForm1 form;
  if (fitted) {
    form.resize(1837, 1231);
    form.Image1Menu->FitToWindow->setChecked(true);
  }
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
