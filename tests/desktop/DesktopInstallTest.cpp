// cmake --install into a scratch prefix: the programs, the launcher, the MIME types, the icon and
// the manual page land where a desktop looks for them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& Path) {
  std::ifstream file(Path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class DesktopInstall : public testing::Test {
protected:
  static void SetUpTestSuite() {
    // CTest runs each test as a process of its own, and in parallel: one prefix each.
    prefix = fs::path(testing::TempDir()) / ("stelvane-desktop-install-" + std::to_string(::getpid()));
    fs::remove_all(prefix);
    const std::string command = std::string("'") + STELVANE_CMAKE + "' --install '" + STELVANE_BUILD_DIR +
                                "' --prefix '" + prefix.string() + "' >'" + prefix.string() + ".log' 2>&1";
    installStatus = std::system(command.c_str());
  }
  static void TearDownTestSuite() {
    fs::remove_all(prefix);
    fs::remove(prefix.string() + ".log");
  }
  void SetUp() override { ASSERT_EQ(installStatus, 0) << readFile(prefix.string() + ".log"); }

  static inline fs::path prefix;
  static inline int installStatus = -1;
};

TEST_F(DesktopInstall, InstallsBothProgramsAndTheIcon) {
  for (const char* program : {"bin/stelvane", "bin/stelvane-render"}) {
    const fs::path path = prefix / program;
    ASSERT_TRUE(fs::exists(path)) << program;
    EXPECT_NE(fs::status(path).permissions() & fs::perms::owner_exec, fs::perms::none) << program;
  }
  EXPECT_NE(readFile(prefix / "share/icons/hicolor/scalable/apps/stelvane.svg").find("<svg"),
            std::string::npos);
}

TEST_F(DesktopInstall, LauncherIsValidAndOffersEveryPointCloudType) {
  const fs::path desktop = prefix / "share/applications/stelvane.desktop";
  const std::string launcher = readFile(desktop);
  EXPECT_NE(launcher.find("Exec=stelvane -- %f\n"), std::string::npos);
  EXPECT_NE(launcher.find("Icon=stelvane\n"), std::string::npos);
  const std::string known = readFile(prefix / "share/mime/packages/stelvane.xml");
  // Each extension's type: from the shared database (csv, txt, asc, gz) or from our package.
  const struct {
    const char* Type;
    const char* Glob;
  } types[] = {{"model/x-ply", "*.ply"},       {"application/vnd.las", "*.las"},
               {"application/vnd.laszip", "*.laz"}, {"application/vnd.laszip+copc", "*.copc.laz"},
               {"application/x-xyz", "*.xyz"}, {"application/x-pts", "*.pts"},
               {"text/csv", nullptr},          {"text/plain", nullptr},
               {"application/gzip", nullptr}};
  for (const auto& type : types) {
    EXPECT_NE(launcher.find(std::string(type.Type) + ";"), std::string::npos) << type.Type;
    if (type.Glob) {
      EXPECT_NE(known.find(std::string("<glob pattern=\"") + type.Glob + "\"/>"), std::string::npos)
          << type.Glob;
    }
  }
#ifdef STELVANE_DESKTOP_FILE_VALIDATE
  const std::string check =
      std::string("'") + STELVANE_DESKTOP_FILE_VALIDATE + "' '" + desktop.string() + "'";
  EXPECT_EQ(std::system(check.c_str()), 0);
#endif
}

#ifdef STELVANE_HAS_MAN_PAGE
TEST_F(DesktopInstall, ManualPageOfTheRendererComesFromItsHelp) {
  const std::string page = readFile(prefix / "share/man/man1/stelvane-render.1");
  EXPECT_NE(page.find(".TH STELVANE-RENDER \"1\""), std::string::npos);
  EXPECT_NE(page.find("\\-\\-glasses"), std::string::npos);
  EXPECT_NE(page.find("\\-\\-output"), std::string::npos);
}
#endif

} // namespace
