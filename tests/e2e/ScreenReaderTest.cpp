// The viewer as a screen reader meets it: read over AT-SPI, the accessibility bus that Orca reads
// on Linux desktops, on a private D-Bus session, while real keys and a real mouse drive the window.
#include "ViewerSession.h"

#include "../formats/LasTestFile.h"
#include "formats/OpenPointCloud.h"
#include "scene/DrawnPickView.h"
#include "scene/StereoRenderer.h"

#include <X11/keysym.h>
#include <atspi/atspi.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace stelvane::e2e {
namespace {

struct Unref {
  void operator()(gpointer Object) const { g_object_unref(Object); }
};
// A reference to an AT-SPI object, given back when it goes.
template <class T> using Ref = std::unique_ptr<T, Unref>;

// A string that AT-SPI hands over; a failed call reads as "".
std::string Taken(gchar* Text, GError* Error) {
  std::string result = Text ? Text : "";
  g_free(Text);
  if (Error)
    g_error_free(Error);
  return result;
}

std::string Name(AtspiAccessible* A) {
  atspi_accessible_clear_cache(A); // the name may have changed since it was read
  GError* error = nullptr;
  return Taken(atspi_accessible_get_name(A, &error), error);
}

std::string Description(AtspiAccessible* A) {
  GError* error = nullptr;
  return Taken(atspi_accessible_get_description(A, &error), error);
}

AtspiRole Role(AtspiAccessible* A) {
  GError* error = nullptr;
  const AtspiRole role = atspi_accessible_get_role(A, &error);
  if (error) {
    g_error_free(error);
    return ATSPI_ROLE_INVALID;
  }
  return role;
}

bool HasState(AtspiAccessible* A, AtspiStateType State) {
  atspi_accessible_clear_cache(A);
  const Ref<AtspiStateSet> states(atspi_accessible_get_state_set(A));
  return states && atspi_state_set_contains(states.get(), State);
}

// The whole text of an object with the text interface.
std::string Text(AtspiAccessible* A) {
  const Ref<AtspiText> text(atspi_accessible_get_text_iface(A));
  if (!text)
    return "(no text interface)";
  GError* error = nullptr;
  const gint count = atspi_text_get_character_count(text.get(), &error);
  if (error)
    return Taken(nullptr, error);
  return Taken(atspi_text_get_text(text.get(), 0, count, &error), error);
}

int Caret(AtspiAccessible* A) {
  const Ref<AtspiText> text(atspi_accessible_get_text_iface(A));
  GError* error = nullptr;
  const int caret = text ? atspi_text_get_caret_offset(text.get(), &error) : -1;
  Taken(nullptr, error);
  return caret;
}

struct Range {
  double Current, Minimum, Maximum;
};

std::optional<Range> Value(AtspiAccessible* A) {
  const Ref<AtspiValue> value(atspi_accessible_get_value_iface(A));
  if (!value)
    return std::nullopt;
  GError* error = nullptr;
  Range range{atspi_value_get_current_value(value.get(), &error),
              atspi_value_get_minimum_value(value.get(), &error),
              atspi_value_get_maximum_value(value.get(), &error)};
  if (error) {
    g_error_free(error);
    return std::nullopt;
  }
  return range;
}

// Sets a value through the value interface, as a screen reader's user may.
void SetValue(AtspiAccessible* A, double Value) {
  const Ref<AtspiValue> value(atspi_accessible_get_value_iface(A));
  ASSERT_TRUE(value) << "no value interface";
  GError* error = nullptr;
  atspi_value_set_current_value(value.get(), Value, &error);
  if (error)
    ADD_FAILURE() << Taken(nullptr, error);
}

// Writes the whole text through the editable text interface, as a screen reader's user may.
void WriteText(AtspiAccessible* A, const std::string& Text) {
  const Ref<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(A));
  ASSERT_TRUE(editable) << "no editable text interface";
  GError* error = nullptr;
  atspi_editable_text_set_text_contents(editable.get(), Text.c_str(), &error);
  if (error)
    ADD_FAILURE() << Taken(nullptr, error);
}

// The first object at or below Root, depth first, for which Match holds.
Ref<AtspiAccessible> Find(AtspiAccessible* Root, const std::function<bool(AtspiAccessible*)>& Match,
                          int Depth = 0) {
  if (Match(Root))
    return Ref<AtspiAccessible>(static_cast<AtspiAccessible*>(g_object_ref(Root)));
  if (Depth > 30)
    return nullptr;
  GError* error = nullptr;
  const gint count = atspi_accessible_get_child_count(Root, &error);
  Taken(nullptr, error);
  for (gint i = 0; i < count; ++i) {
    error = nullptr;
    const Ref<AtspiAccessible> child(atspi_accessible_get_child_at_index(Root, i, &error));
    Taken(nullptr, error);
    if (child)
      if (Ref<AtspiAccessible> found = Find(child.get(), Match, Depth + 1))
        return found;
  }
  return nullptr;
}

// What the test starts besides the X server: a D-Bus session, on which the accessibility bus is
// started on demand (at-spi2-core's launcher, as on a desktop), and ended with it.
class AccessibilityBuses {
public:
  explicit AccessibilityBuses(const std::string& Display) {
    for (const char* program : {"/usr/bin/dbus-daemon", "/usr/libexec/at-spi-bus-launcher"})
      if (access(program, X_OK) != 0)
        throw std::runtime_error(std::string(program) +
                                 " is missing (Debian packages dbus-daemon, at-spi2-core)");
    // This process reads the tree as a screen reader does, so it joins the same session, and the
    // accessibility bus is announced on this test's own X server, not on any other.
    setenv("DISPLAY", Display.c_str(), 1);
    unsetenv("AT_SPI_BUS_ADDRESS");
    int fds[2];
    if (pipe(fds) != 0)
      throw std::runtime_error("pipe failed");
    session = std::make_unique<ChildProcess>(
        "/usr/bin/dbus-daemon",
        std::vector<std::string>{"--session", "--nofork", "--print-address=" + std::to_string(fds[1])},
        std::vector<std::string>{}, fds[1]);
    close(fds[1]);
    Address = readLine(fds[0]);
    close(fds[0]);
    if (Address.empty())
      throw std::runtime_error("the D-Bus session did not start");
    setenv("DBUS_SESSION_BUS_ADDRESS", Address.c_str(), 1);
  }

  std::string Address;

private:
  static std::string readLine(int Fd) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{Fd, POLLIN, 0};
      if (poll(&p, 1, 200) <= 0)
        continue;
      char c = 0;
      if (read(Fd, &c, 1) <= 0 || c == '\n')
        break;
      line += c;
    }
    return line;
  }

  std::unique_ptr<ChildProcess> session;
};

class ScreenReader : public ViewerSession {
public:
  static void TearDownTestSuite() {
    buses.reset();
    ViewerSession::TearDownTestSuite();
  }

protected:
  std::vector<std::string> ViewerEnvironment() override {
    return {"DBUS_SESSION_BUS_ADDRESS=" + buses->Address, "QT_ACCESSIBILITY=1",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"};
  }

  void SetUp() override {
    if (!buses) {
      buses = std::make_unique<AccessibilityBuses>(X().DisplayName());
      ASSERT_EQ(atspi_init(), 0) << "AT-SPI did not start";
    }
    ViewerSession::SetUp();
    if (HasFatalFailure())
      return;
    const Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
    ASSERT_TRUE(WaitUntil([&] {
      atspi_accessible_clear_cache(desktop.get());
      viewer = Find(desktop.get(), [](AtspiAccessible* A) {
        return Role(A) == ATSPI_ROLE_APPLICATION && Name(A) == "stelvane";
      });
      return viewer != nullptr;
    })) << "the viewer did not show on the accessibility bus";
  }
  void TearDown() override {
    viewer.reset();
    ViewerSession::TearDown();
  }

  // The viewer's object with this name, waiting for it to show.
  Ref<AtspiAccessible> Named(const std::string& Wanted) {
    Ref<AtspiAccessible> found;
    WaitUntil(
        [&] {
          atspi_accessible_clear_cache(viewer.get());
          return (found = Find(viewer.get(), [&](AtspiAccessible* A) { return Name(A) == Wanted; })) !=
                 nullptr;
        },
        10s);
    if (!found)
      ADD_FAILURE() << "nothing is named \"" << Wanted << "\"";
    return found;
  }
  Ref<AtspiAccessible> WithRole(AtspiRole Wanted) {
    Ref<AtspiAccessible> found = Find(viewer.get(), [&](AtspiAccessible* A) { return Role(A) == Wanted; });
    if (!found)
      ADD_FAILURE() << "nothing has the role " << Wanted;
    return found;
  }

  static inline std::unique_ptr<AccessibilityBuses> buses;
  Ref<AtspiAccessible> viewer;
};

TEST_F(ScreenReader, ReadsEveryControlsNameRoleAndValue) {
  const struct {
    std::string Name;
    AtspiRole Role;
  } controls[] = {
      {"Draw once", ATSPI_ROLE_PUSH_BUTTON},
      {"Rotate", ATSPI_ROLE_CHECK_BOX},
      {"Eye spacing", ATSPI_ROLE_TEXT},
      {"Screen distance", ATSPI_ROLE_TEXT},
      {"Import Data", ATSPI_ROLE_PUSH_BUTTON},
      {"Add random sphere points", ATSPI_ROLE_PUSH_BUTTON},
      {"Sphere points to add", ATSPI_ROLE_SPIN_BUTTON},
      {"Tilt", ATSPI_ROLE_SLIDER},
  };
  for (const auto& c : controls) {
    SCOPED_TRACE(c.Name);
    const Ref<AtspiAccessible> control = Named(c.Name);
    ASSERT_TRUE(control);
    EXPECT_EQ(Role(control.get()), c.Role);
    EXPECT_TRUE(HasState(control.get(), ATSPI_STATE_FOCUSABLE));
  }

  const Ref<AtspiAccessible> eyeSpacing = Named("Eye spacing");
  ASSERT_TRUE(eyeSpacing);
  EXPECT_TRUE(HasState(eyeSpacing.get(), ATSPI_STATE_EDITABLE));
  EXPECT_EQ(Text(eyeSpacing.get()), "100");
  ASSERT_TRUE(Value(eyeSpacing.get()));
  EXPECT_EQ(Value(eyeSpacing.get())->Current, 100);
  EXPECT_EQ(Text(Named("Screen distance").get()), "4000");

  const std::optional<Range> tilt = Value(Named("Tilt").get());
  ASSERT_TRUE(tilt);
  EXPECT_EQ(tilt->Current, 0);
  EXPECT_EQ(tilt->Minimum, -90);
  EXPECT_EQ(tilt->Maximum, 90);

  const Ref<AtspiAccessible> picture = WithRole(ATSPI_ROLE_IMAGE);
  ASSERT_TRUE(picture);
  EXPECT_EQ(Name(picture.get()), "Empty anaglyph, tilt 0 degrees");
  EXPECT_FALSE(Description(picture.get()).empty());
  // A new scene renames the picture once it is drawn; "Rotate" draws it at the next tick.
  Click(Controls::CreateUnitSphere);
  EXPECT_TRUE(WaitUntil([&] { return Name(picture.get()).starts_with("Anaglyph of a sphere, "); }))
      << Name(picture.get());
}

TEST_F(ScreenReader, TypesIntoTheFieldsAndReadsTheNewTextBack) {
  const Ref<AtspiAccessible> eyeSpacing = Named("Eye spacing"), distance = Named("Screen distance");
  ASSERT_TRUE(eyeSpacing && distance);

  // Through the editable text interface: a number is taken, a bad one refused as typing refuses it.
  WriteText(eyeSpacing.get(), "250");
  EXPECT_TRUE(WaitUntil([&] { return Text(eyeSpacing.get()) == "250"; }, 5s)) << Text(eyeSpacing.get());
  EXPECT_EQ(Value(eyeSpacing.get())->Current, 250);
  WriteText(eyeSpacing.get(), "12x");
  EXPECT_EQ(Text(eyeSpacing.get()), "250");

  // With real keys into the other field: the screen reader reads what was typed, and the caret.
  Click(Controls::ScreenDistance);
  X().PressKey(XK_Home);
  X().TypeText("5");
  EXPECT_TRUE(WaitUntil([&] { return Text(distance.get()) == "54000"; }, 5s)) << Text(distance.get());
  EXPECT_EQ(Caret(distance.get()), 1);
  X().PressKey(XK_Return);
  EXPECT_TRUE(WaitUntil([&] { return Value(distance.get())->Current == 54000; }, 5s));
  EXPECT_EQ(Caret(distance.get()), 0);
}

// From the first control Shift+Tab goes round to the picture, whose menu the menu key opens and the
// arrow keys walk: popups stay out of the accessibility tree, so the test reads what the chosen
// action did.
TEST_F(ScreenReader, ThePicturesMenuWorksFromTheKeyboard) {
  const Ref<AtspiAccessible> tilt = Named("Tilt"), picture = WithRole(ATSPI_ROLE_IMAGE);
  ASSERT_TRUE(tilt && picture);
  SetValue(tilt.get(), 30);
  EXPECT_TRUE(WaitUntil([&] { return Name(picture.get()).ends_with(", tilt 30 degrees"); }, 5s))
      << Name(picture.get());

  Click(Controls::DrawOnce);
  X().PressKey(XK_Tab, true);
  EXPECT_TRUE(WaitUntil([&] { return HasState(picture.get(), ATSPI_STATE_FOCUSED); }, 5s));
  X().PressKey(XK_Menu);
  // "Open...", "Save Cloud As...", "Open URL...", "Fit picture to window", "Reset zoom and tilt"
  for (int item = 0; item < 5; ++item)
    X().PressKey(XK_Down);
  X().PressKey(XK_Return);
  EXPECT_TRUE(WaitUntil([&] { return Value(tilt.get())->Current == 0; }, 5s));
  EXPECT_TRUE(WaitUntil([&] { return Name(picture.get()).ends_with(", tilt 0 degrees"); }, 5s))
      << Name(picture.get());
}

// A classified scan opened from the command line: a real click on a point fills the inspector,
// which a screen reader reads field by field, and the picture's menu hides a class.
class InspectAScan : public ScreenReader {
protected:
  std::vector<std::string> ViewerArguments() override {
    file = WriteFile("three.las", threeClassedPoints());
    return {file.string()};
  }

  // The camera of the picture shown with Settings: the opened view after some animation steps.
  std::optional<CloudCamera> shownCamera(const RenderSettings& Settings) {
    Scene scene;
    scene.SetCloud(std::make_shared<const CloudPoints>(OpenCloud(file.string(), StereoRenderer::DefaultHeight)));
    const TBitmap shown = SteadyPixels({Window().Left + ImageLeft, Window().Top, ImageWidth, ImageHeight});
    for (int step = 0; step < 72; ++step) {
      scene.Camera.Turn = step * 5.0;
      StereoRenderer renderer;
      renderer.Draw(scene, Settings);
      if (renderer.RedBitmap() == shown) {
        cloud = scene.Cloud;
        return scene.Camera;
      }
    }
    return std::nullopt;
  }
  WindowPoint placeOf(const CloudCamera& Camera, std::size_t Index) const {
    const ScenePoint p = cloud->At(Index);
    PickPlace at;
    EXPECT_TRUE(DrawnPickView(Camera, settings, ImageWidth, ImageHeight).Place(p.X, p.Y, p.Z, at));
    return {ImageLeft + int(at.Column), int(at.Row)};
  }

  std::filesystem::path file;
  std::shared_ptr<const CloudPoints> cloud;
  RenderSettings settings{.Colour = ColourMode::Automatic}; // as the window's controls stand
};

TEST_F(InspectAScan, ClickAPointReadTheInspectorAndHideAClass) {
  StopRotating();
  // An opened cloud is first seen from above: the tilt slider says how far.
  const Ref<AtspiAccessible> tilt = Named("Tilt");
  ASSERT_TRUE(tilt && Value(tilt.get()));
  settings.Tilt = int(Value(tilt.get())->Current);
  const std::optional<CloudCamera> camera = shownCamera(settings);
  ASSERT_TRUE(camera) << "the picture is not the scan at any step of the turn";

  // The window grows by the inspector: the picture stays as it was.
  Click(placeOf(*camera, 1));
  const Ref<AtspiAccessible> x = Named("X"), z = Named("Z"), type = Named("Class");
  ASSERT_TRUE(x && z && type);
  EXPECT_TRUE(WaitUntil([&] { return Text(x.get()) == "1004.000"; }, 5s)) << Text(x.get());
  EXPECT_EQ(Text(z.get()), "17.000");
  EXPECT_EQ(Text(type.get()), "6 Building");
  EXPECT_TRUE(Named("Point 1 at X 1004.000, Y 6.000, Z 17.000, class 6 Building."));

  // The menu from the keyboard (the pick gave the picture the focus): "Classes...", the eighteenth
  // entry; in the dialog the second box is the building's, Space clears it and Return closes.
  X().PressKey(XK_Menu);
  for (int item = 0; item < 18; ++item)
    X().PressKey(XK_Down);
  X().PressKey(XK_Return);
  WaitForWindow("Classes");
  X().PressKey(XK_Tab);
  X().PressKey(XK_space);
  X().PressKey(XK_Return);
  ASSERT_TRUE(WaitUntilGone("Classes"));
  RenderSettings noBuilding = settings;
  noBuilding.Filter.Hidden[6] = true;
  Scene scene;
  scene.SetCloud(cloud);
  scene.Camera = *camera;
  StereoRenderer renderer;
  renderer.Draw(scene, noBuilding);
  ExpectImage(renderer.RedBitmap());

  // Another point is picked still.
  Click(placeOf(*camera, 0));
  EXPECT_TRUE(WaitUntil([&] { return Text(x.get()) == "1001.000"; }, 5s)) << Text(x.get());
}

} // namespace
} // namespace stelvane::e2e
