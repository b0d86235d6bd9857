#pragma once

#include "ChildProcess.h"

#include "raster/Bitmap.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

using Display = struct _XDisplay;

namespace stelvane::e2e {

struct ScreenRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

using namespace std::chrono_literals;

// Calls Condition until it holds or Timeout passes; whether it held.
bool WaitUntil(const std::function<bool()>& Condition, std::chrono::milliseconds Timeout = 20s);

// A private X server (Xvfb) on a display number the server picks itself, with a connection that
// sends real input through the XTEST extension and reads the screen back with XGetImage.
class XvfbServer {
public:
  explicit XvfbServer(int Width = 1280, int Height = 1024);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // ":N", for the DISPLAY of programs started on this server.
  const std::string& DisplayName() const noexcept { return displayName; }
  Display* Connection() const noexcept { return display; }

  // Mouse, in screen pixels; Button 1 is the left one.
  void MoveMouse(int X, int Y);
  void PressButton(int Button = 1);
  void ReleaseButton(int Button = 1);
  void Click(int X, int Y, int Button = 1);
  // Press at From, move in steps to To, release there.
  void Drag(int FromX, int FromY, int ToX, int ToY, int Button = 1);

  // Keys by X key symbol (XK_Return, XK_Escape, ...), optionally with Shift or Control held.
  void PressKey(unsigned long KeySym, bool Shift = false, bool Control = false);
  // Types printable ASCII text key by key, with Shift where the keyboard map needs it.
  void TypeText(std::string_view Text);

  // The screen's pixels in Rect as 0x00RRGGBB; parts outside the screen stay black.
  TBitmap Grab(const ScreenRect& Rect) const;
  TBitmap GrabScreen() const { return Grab({0, 0, width, height}); }

  // The first viewable top-level window with this title, in screen coordinates, other than Except.
  std::optional<ScreenRect> FindWindow(std::string_view Title, unsigned long* Id = nullptr,
                                       unsigned long Except = 0) const;
  // The same for the first whose title Matches.
  std::optional<ScreenRect> FindWindow(const std::function<bool(std::string_view Title)>& Matches,
                                       unsigned long* Id = nullptr, unsigned long Except = 0) const;
  // The title of window Id ("" when it has none).
  std::string WindowTitle(unsigned long Id) const;

  // The top-level window that has the keyboard focus (0 for none).
  unsigned long FocusedWindow() const;

private:
  void sync() const;

  int width;
  int height;
  std::unique_ptr<ChildProcess> server;
  std::string displayName;
  Display* display = nullptr;
};

} // namespace stelvane::e2e
