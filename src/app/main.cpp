#include "app/DisplayStart.h"
#include "app/ErrorDisplay.h"
#include "app/OpenController.h"
#include "app/StartOptions.h"
#include "app/StelvaneMain.h"
#include "comm/CommMain.h"

#include <QFile>

#include <iostream>

namespace {

constexpr const char* Program = "stelvane";

} // namespace

// Start-up and shut-down in a fixed order: the application object (which also takes the user's
// locale, so the importer reads numbers the user's way), the connection registry, the window;
// then the reverse. Questions for the terminal are answered before any display is needed.
int main(int argc, char* argv[]) {
  stelvane::StartOptions options;
  try {
    options = stelvane::ParseStartOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const stelvane::StartUsageError& error) {
    std::cerr << Program << ": " << error.what() << "\nTry '" << Program << " --help'.\n";
    return 2;
  }
  if (options.Help) {
    std::cout << stelvane::StartUsage;
    return 0;
  }
  if (options.Version) {
    std::cout << Program << " " STELVANE_VERSION "\n";
    return 0;
  }

  // The arguments are ours alone: Qt sees only the program name.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  const std::unique_ptr<QApplication> application = stelvane::StartApplication(qtArgc, qtArgv);
  stelvane::CommStartup();
  int exitCode = 0;
  {
    stelvane::TForm1 form1;
    form1.show();
    if (!options.FileName.empty())
      stelvane::RunHandler([&] { form1.Opening->Open(QFile::decodeName(options.FileName.c_str())); });
    exitCode = QApplication::exec();
  }
  stelvane::CommShutdown();
  return exitCode;
}
