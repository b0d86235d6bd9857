// The MQTT example as a person meets it: two windows on a real X server, a value typed into one
// with real keys shows up in the other, through a real broker.
#include "ChildProcess.h"
#include "MqttBroker.h"
#include "XvfbServer.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace stelvane::e2e {
namespace {

// What the example printed so far (one line per value taken and per change of its links).
std::string ReadTrace(const std::filesystem::path& Path) {
  std::ifstream File(Path);
  std::stringstream Text;
  Text << File.rdbuf();
  return Text.str();
}

// Empties the focused field ("0.00" at the start, two decimal places).
void ClearField(XvfbServer& X) {
  X.PressKey(XK_End);
  for (int I = 0; I < 8; ++I)
    X.PressKey(XK_BackSpace);
}

TEST(MqttFollowTest, HelpAnswersWithoutADisplay) {
  const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '") +
                              STELVANE_FOLLOW_PATH + "' --help";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe))
    text += buffer;
  EXPECT_EQ(::pclose(pipe), 0) << text;
  EXPECT_NE(text.find("--host"), std::string::npos) << text;
}

TEST(MqttFollowTest, ValueTypedInOneWindowAppearsInTheOther) {
  mqtttest::MqttBroker Broker;
  Broker.Start();
  XvfbServer X;
  const auto Trace = Broker.Folder() / "trace.txt";
  ChildProcess Example("/bin/sh",
                       {"-c", std::string("exec '") + STELVANE_FOLLOW_PATH + "' --host 127.0.0.1 --port " +
                                  std::to_string(Broker.Port()) + " --trace > '" + Trace.string() + "'"},
                       {"DISPLAY=" + X.DisplayName(), "QT_QPA_PLATFORM=xcb",
                        "WAYLAND_DISPLAY=", "LC_ALL=C.UTF-8", "QT_ACCESSIBILITY=0",
                        "XDG_RUNTIME_DIR=" + Broker.Folder().string()});
  auto Has = [&](const std::string& Line) { return ReadTrace(Trace).find(Line + "\n") != std::string::npos; };
  ASSERT_TRUE(WaitUntil([&] { return Has("Follow 1 online") && Has("Follow 2 online"); }))
      << "trace: " << ReadTrace(Trace);
  std::optional<ScreenRect> First, Second;
  ASSERT_TRUE(
      WaitUntil([&] { return (First = X.FindWindow("Follow 1")) && (Second = X.FindWindow("Follow 2")); }));

  // The field sits in the middle of its window, between the caption and the status line.
  X.Click(Second->Left + Second->Width / 2, Second->Top + Second->Height / 2);
  ClearField(X);
  X.TypeText("42");
  X.PressKey(XK_Return);
  EXPECT_TRUE(WaitUntil([&] { return Has("Follow 2 value 42") && Has("Follow 1 value 42"); }))
      << "trace: " << ReadTrace(Trace);

  X.Click(First->Left + First->Width / 2, First->Top + First->Height / 2);
  ClearField(X);
  X.TypeText("7.5");
  X.PressKey(XK_Return);
  EXPECT_TRUE(WaitUntil([&] { return Has("Follow 1 value 7.5") && Has("Follow 2 value 7.5"); }))
      << "trace: " << ReadTrace(Trace);
  EXPECT_TRUE(Example.Running());
}

} // namespace
} // namespace stelvane::e2e
