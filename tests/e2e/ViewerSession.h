#pragma once

#include "ChildProcess.h"
#include "XvfbServer.h"

#include "raster/Bitmap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace stelvane::e2e {

// A point inside the viewer window, from its top-left corner.
struct WindowPoint {
  int X = 0;
  int Y = 0;
};

// Middles of the window's controls at the start size (bottom bar at 800, image at 37, 0).
namespace Controls {
inline constexpr WindowPoint DrawOnce{8 + 37, 800 + 4 + 10};
inline constexpr WindowPoint Rotate{92 + 7, 800 + 6 + 8};
inline constexpr WindowPoint EyeSpacing{240 + 24, 800 + 4 + 10};
inline constexpr WindowPoint ScreenDistance{384 + 30, 800 + 4 + 10};
inline constexpr WindowPoint ImportData{460 + 37, 800 + 4 + 10};
inline constexpr WindowPoint CreateUnitSphere{544 + 50, 800 + 4 + 10};
inline constexpr WindowPoint AddRandomData{648 + 50, 800 + 4 + 10};
inline constexpr WindowPoint ConnectDots{760 + 7, 800 + 6 + 8};
inline constexpr WindowPoint Invert{852 + 7, 800 + 6 + 8};
inline constexpr WindowPoint ImageCentre{37 + 600, 400};
} // namespace Controls

// The fixture of the end-to-end tests: one Xvfb for the whole suite, a fresh `stelvane` per test
// (the real program, started as a person starts it), driven with real mouse and key input and
// checked on the pixels the X server shows.
class ViewerSession : public testing::Test {
public:
  static constexpr int ImageLeft = 37;
  static constexpr int ImageWidth = 1200;
  static constexpr int ImageHeight = 800;

  static void SetUpTestSuite();
  static void TearDownTestSuite();

protected:
  // The viewer's command line; a fixture may name a file it writes with WriteFile. With arguments
  // the start picture is not checked, since the file may already show.
  virtual std::vector<std::string> ViewerArguments() { return {}; }
  // Entries ("NAME=value") that replace or add to the viewer's environment.
  virtual std::vector<std::string> ViewerEnvironment() { return {}; }
  void SetUp() override;
  void TearDown() override;

  XvfbServer& X() { return *server; }
  // The main window's place on the screen.
  const ScreenRect& Window() const { return window; }
  void Click(WindowPoint P);
  // The picture the image area shows now.
  TBitmap ImagePixels() const;
  // Waits until the image area shows Expected; on timeout, fails with where the first difference is.
  void ExpectImage(const TBitmap& Expected, std::chrono::milliseconds Timeout = 20s);
  // Waits for a window titled Title other than the main one to show and take the keyboard focus,
  // as a person waits before typing into it; its place on the screen.
  ScreenRect WaitForWindow(const std::string& Title, std::chrono::milliseconds Timeout = 20s);
  // Waits until no window other than the main one has this title.
  bool WaitUntilGone(const std::string& Title, std::chrono::milliseconds Timeout = 20s);
  // Clears "Rotate" and waits until the check box shows it, so later pictures can be compared.
  void StopRotating() { ClickRotate(); }
  // Clicks "Rotate" and waits until the check box shows the change.
  void ClickRotate();
  // Whether the image area shows a new picture within Timeout: the animation is drawing.
  bool PictureMoves(std::chrono::milliseconds Timeout = 5s) const;
  // The pixels of Rect once two looks 100 ms apart agree.
  TBitmap SteadyPixels(const ScreenRect& Rect);
  // The main window's title now.
  std::string MainWindowTitle() const;
  // A file in the test's own temporary folder (Name may name folders in it) holding Text; the
  // folder is also the viewer's XDG_CONFIG_HOME, where its settings live.
  std::filesystem::path WriteFile(const std::string& Name, const std::string& Text);
  // The viewer's settings with a point limit, as "Point Limit..." keeps it.
  void WritePointLimit(std::uint64_t Limit) {
    WriteFile("stelvane/stelvane.conf", "[open]\npointLimit=" + std::to_string(Limit) + "\n");
  }

private:
  static inline std::unique_ptr<XvfbServer> server;
  std::unique_ptr<ChildProcess> viewer;
  ScreenRect window;
  unsigned long windowId = 0;
  std::filesystem::path folder;
};

// Describes the first difference of two pictures ("" when they are equal).
std::string FirstDifference(const TBitmap& Actual, const TBitmap& Expected);

} // namespace stelvane::e2e
