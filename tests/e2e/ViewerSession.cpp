#include "ViewerSession.h"

#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace stelvane::e2e {

namespace {

// "Stelvane", or once a file is open "scan.xyz - Stelvane".
bool isMainTitle(std::string_view Title) {
  return Title == "Stelvane" || Title.ends_with(" - Stelvane");
}

} // namespace

std::string FirstDifference(const TBitmap& Actual, const TBitmap& Expected) {
  if (Actual.Width() != Expected.Width() || Actual.Height() != Expected.Height())
    return "the sizes differ";
  long count = 0;
  std::ostringstream first;
  for (int y = 0; y < Actual.Height(); ++y)
    for (int x = 0; x < Actual.Width(); ++x)
      if (Actual.Pixel(x, y) != Expected.Pixel(x, y) && count++ == 0)
        first << std::hex << "first at (" << std::dec << x << ", " << y << "): 0x" << std::hex
              << Actual.Pixel(x, y) << " where 0x" << Expected.Pixel(x, y) << " belongs";
  if (count == 0)
    return "";
  return std::to_string(count) + " pixels differ, " + first.str();
}

void ViewerSession::SetUpTestSuite() {
  server = std::make_unique<XvfbServer>();
}

void ViewerSession::TearDownTestSuite() {
  server.reset();
}

void ViewerSession::SetUp() {
  ASSERT_TRUE(server);
  folder = std::filesystem::temp_directory_path() /
           ("stelvane-e2e-" + std::to_string(getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::create_directories(folder);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all); // also the viewer's runtime folder
  const std::vector<std::string> arguments = ViewerArguments();
  std::vector<std::string> environment{"DISPLAY=" + server->DisplayName(),
                                       "QT_QPA_PLATFORM=xcb",
                                       "WAYLAND_DISPLAY=",
                                       "LC_ALL=C.UTF-8",
                                       "QT_ACCESSIBILITY=0",
                                       "XDG_RUNTIME_DIR=" + folder.string(),
                                       // the choices a viewer keeps between runs: each test starts from none
                                       "XDG_CONFIG_HOME=" + folder.string()};
  for (const std::string& entry : ViewerEnvironment()) {
    const std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(environment, [&](const std::string& e) { return e.starts_with(name); });
    environment.push_back(entry);
  }
  viewer = std::make_unique<ChildProcess>(STELVANE_VIEWER_PATH, arguments, environment);
  X().MoveMouse(0, 0);
  std::optional<ScreenRect> found;
  ASSERT_TRUE(WaitUntil([&] {
    return viewer->Running() && (found = X().FindWindow(isMainTitle, &windowId));
  })) << "the viewer's window did not show (viewer running: "
      << viewer->Running() << ")";
  window = *found;
  // The start picture: plain white once the first ticks have drawn.
  if (arguments.empty())
    ExpectImage(TBitmap(ImageWidth, ImageHeight, clWhite));
}

void ViewerSession::TearDown() {
  if (viewer) {
    EXPECT_TRUE(viewer->Running()) << "the viewer ended during the test, wait status " << viewer->ExitStatus();
    viewer.reset();
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

void ViewerSession::Click(WindowPoint P) {
  X().Click(window.Left + P.X, window.Top + P.Y);
}

TBitmap ViewerSession::ImagePixels() const {
  return server->Grab({window.Left + ImageLeft, window.Top, ImageWidth, ImageHeight});
}

void ViewerSession::ExpectImage(const TBitmap& Expected, std::chrono::milliseconds Timeout) {
  TBitmap shown;
  if (!WaitUntil([&] { return (shown = ImagePixels()) == Expected; }, Timeout))
    ADD_FAILURE() << "the image area does not show the expected picture: " << FirstDifference(shown, Expected);
}

ScreenRect ViewerSession::WaitForWindow(const std::string& Title, std::chrono::milliseconds Timeout) {
  std::optional<ScreenRect> found;
  unsigned long id = 0;
  if (!WaitUntil([&] { return (found = X().FindWindow(Title, &id, windowId)) && X().FocusedWindow() == id; },
                 Timeout)) {
    ADD_FAILURE() << "no window \"" << Title << "\" showed with the keyboard focus";
    return {};
  }
  return *found;
}

bool ViewerSession::WaitUntilGone(const std::string& Title, std::chrono::milliseconds Timeout) {
  return WaitUntil([&] { return !X().FindWindow(Title, nullptr, windowId); }, Timeout);
}

TBitmap ViewerSession::SteadyPixels(const ScreenRect& Rect) {
  TBitmap last = X().Grab(Rect);
  WaitUntil([&] {
    std::this_thread::sleep_for(100ms);
    TBitmap now = X().Grab(Rect);
    const bool steady = now == last;
    last = std::move(now);
    return steady;
  });
  return last;
}

bool ViewerSession::PictureMoves(std::chrono::milliseconds Timeout) const {
  const TBitmap before = ImagePixels();
  return WaitUntil([&] { return !(ImagePixels() == before); }, Timeout);
}

void ViewerSession::ClickRotate() {
  // The check box's look, with the pointer already over it, changes when the click takes.
  const ScreenRect box{window.Left + Controls::Rotate.X - 7, window.Top + Controls::Rotate.Y - 8, 61, 17};
  X().MoveMouse(window.Left + Controls::Rotate.X, window.Top + Controls::Rotate.Y);
  const TBitmap ticked = SteadyPixels(box);
  X().PressButton();
  X().ReleaseButton();
  ASSERT_TRUE(WaitUntil([&] { return !(X().Grab(box) == ticked); }))
      << "the click on \"Rotate\" did not take";
}

std::string ViewerSession::MainWindowTitle() const {
  return server->WindowTitle(windowId);
}

std::filesystem::path ViewerSession::WriteFile(const std::string& Name, const std::string& Text) {
  const std::filesystem::path path = folder / Name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << Text;
  return path;
}

} // namespace stelvane::e2e
