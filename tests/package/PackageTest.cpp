// Installs the package into a temporary prefix and builds programs outside the tree against it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string Quoted(const fs::path& Path) {
  return "'" + Path.string() + "'";
}

std::string ReadFile(const fs::path& Path) {
  std::ifstream File(Path, std::ios::binary);
  std::ostringstream Text;
  Text << File.rdbuf();
  return Text.str();
}

class InstalledPackage : public ::testing::Test {
protected:
  // One installation for all tests of the suite.
  static void SetUpTestSuite() {
    // Each test runs in a process of its own, maybe beside the others: each installs its own tree.
    Root = fs::path(::testing::TempDir()) / ("stelvane-package-" + std::to_string(getpid()));
    fs::remove_all(Root);
    fs::create_directories(Root);
    // The two components of the package, without the programs, which the test does not wait for.
    for (const char* Component : {"Development", "Designer"}) {
      InstallStatus = Run(std::string(STELVANE_CMAKE) + " --install " + Quoted(STELVANE_BUILD_DIR) +
                          " --component " + Component + " --prefix " + Quoted(Prefix()));
      if (InstallStatus != 0)
        return;
    }
  }
  static void TearDownTestSuite() { fs::remove_all(Root); }

  static fs::path Prefix() { return Root / "prefix"; }

  // Runs Command with its output in Root/log and its errors in Root/errors; the exit status, or
  // -1 when it did not exit.
  static int Run(const std::string& Command) {
    const int Status =
        std::system((Command + " >" + Quoted(Root / "log") + " 2>" + Quoted(Root / "errors")).c_str());
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  }
  static std::string Log() { return ReadFile(Root / "log"); }
  static std::string Errors() { return Log() + ReadFile(Root / "errors"); }

  // Configures and builds the consumer project in Root/Name with the extra cmake arguments.
  static void BuildConsumer(const std::string& Name, const std::string& Arguments) {
    const fs::path Build = Root / Name;
    ASSERT_EQ(Run(std::string(STELVANE_CMAKE) + " -S " + Quoted(STELVANE_CONSUMER_DIR) + " -B " +
                  Quoted(Build) + " -G Ninja -DCMAKE_PREFIX_PATH=" + Quoted(Prefix()) +
                  " -DCMAKE_CXX_COMPILER=" + Quoted(STELVANE_CXX) +
                  " '-DCMAKE_EXE_LINKER_FLAGS=" + STELVANE_LINK_FLAGS + "' " + Arguments),
              0)
        << Errors();
    ASSERT_EQ(Run(std::string(STELVANE_CMAKE) + " --build " + Quoted(Build)), 0) << Errors();
  }

  // Runs an installed consumer program and gives what it printed.
  static std::string Output(const std::string& Name, const std::string& Program) {
    EXPECT_EQ(Run(Quoted(Root / Name / Program)), 0) << Errors();
    return Log();
  }

  void SetUp() override { ASSERT_EQ(InstallStatus, 0) << Errors(); }

  static inline fs::path Root;
  static inline int InstallStatus = -1;
};

TEST_F(InstalledPackage, InstallsHeadersUnderTheirLayerFoldersAndTheDesignerPlugin) {
  for (const char* Header : {"ioctrl/IOEdit.h", "ioctrl/IOSlider.h", "ioctrl/ValueText.h",
                             "comm/CommInterface.h", "common/Errors.h"})
    EXPECT_TRUE(fs::exists(Prefix() / "include/stelvane" / Header)) << Header;
  EXPECT_FALSE(fs::exists(Prefix() / "include/stelvane/app"));
  EXPECT_FALSE(fs::exists(Prefix() / "include/stelvane/designer"));
  EXPECT_TRUE(fs::exists(Prefix() / STELVANE_DESIGNER_PLUGIN_DIR / "stelvane_designer.so"));
}

TEST_F(InstalledPackage, ACoreOnlyProgramBuildsWithQtOutOfReach) {
  // CMAKE_DISABLE_FIND_PACKAGE_Qt6 makes any search for Qt fail, as on a machine without it.
  BuildConsumer("core", "-DCONSUMER_CORE_ONLY=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON");
  EXPECT_EQ(Output("core", "consumer_core"), "12.5% 000103000000000000000000F03F\n");
}

TEST_F(InstalledPackage, AWidgetProgramShowsValuesInEditsMadeInCodeAndFromAForm) {
  BuildConsumer("widgets", "");
  EXPECT_EQ(Output("widgets", "consumer_widgets"), "12.50 50.0\n");
}

#ifdef STELVANE_PACKAGE_MQTT
TEST_F(InstalledPackage, AnMqttProgramBuildsWithQtOutOfReach) {
  BuildConsumer("mqtt", "-DCONSUMER_CORE_ONLY=ON -DCONSUMER_MQTT=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON");
  EXPECT_EQ(Output("mqtt", "consumer_mqtt"), "MQTT link closed before the broker confirmed 1 message\n");
  EXPECT_TRUE(fs::exists(Prefix() / "include/stelvane/comm/qt/GuiMqttLink.h"));
}
#endif

} // namespace
