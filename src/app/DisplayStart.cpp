#include "app/DisplayStart.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace stelvane {

namespace {

std::string environment(const char* Name) {
  const char* value = std::getenv(Name);
  return value ? value : "";
}

// The platform layer's messages while the display opens; replayed once it has opened.
struct HeldMessage {
  QtMsgType Type;
  std::string Category;
  QString Text;
};
std::vector<HeldMessage>& heldMessages() {
  static std::vector<HeldMessage> held;
  return held;
}
QtMessageHandler previousHandler = nullptr;

void startHandler(QtMsgType Type, const QMessageLogContext& Context, const QString& Text) {
  if (Type == QtFatalMsg) {
    std::fprintf(stderr, "stelvane: %s\n", NoDisplayMessage().c_str());
    std::fflush(stderr);
    std::_Exit(1); // Qt would abort right after this handler returns
  }
  heldMessages().push_back({Type, Context.category ? Context.category : "", Text});
}

} // namespace

std::string NoDisplayMessage() {
  const std::string platform = environment("QT_QPA_PLATFORM");
  const std::string display = environment("DISPLAY");
  const std::string wayland = environment("WAYLAND_DISPLAY");
  if (!platform.empty() && platform.rfind("xcb", 0) != 0 && platform.rfind("wayland", 0) != 0)
    return "cannot start the display platform '" + platform + "' (QT_QPA_PLATFORM)";
  if (display.empty() && wayland.empty())
    return "no display: the viewer needs one, and DISPLAY is not set";
  if (!display.empty())
    return "cannot open the display '" + display + "'";
  return "cannot open the Wayland display '" + wayland + "'";
}

std::unique_ptr<QApplication> StartApplication(int& Argc, char** Argv) {
  previousHandler = qInstallMessageHandler(startHandler);
  auto application = std::make_unique<QApplication>(Argc, Argv);
  qInstallMessageHandler(previousHandler);
  for (const HeldMessage& m : heldMessages()) {
    const QMessageLogContext context(nullptr, 0, nullptr, m.Category.empty() ? nullptr : m.Category.c_str());
    qt_message_output(m.Type, context, m.Text);
  }
  heldMessages().clear();
  return application;
}

} // namespace stelvane
