#include "app/StelvaneMain.h"
#include "comm/CommMain.h"

#include <QApplication>

// Start-up and shut-down in a fixed order: the application object (which also takes the user's
// locale, so the importer reads numbers the user's way), the connection registry, the window;
// then the reverse.
int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  stelvane::CommStartup();
  int exitCode = 0;
  {
    stelvane::TForm1 form1;
    form1.show();
    exitCode = QApplication::exec();
  }
  stelvane::CommShutdown();
  return exitCode;
}
