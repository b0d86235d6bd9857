#include "app/StartOptions.h"

#include <gtest/gtest.h>

namespace stelvane {
namespace {

TEST(StartOptions, ReadsAFileAndTheQuestions) {
  struct Case {
    std::vector<std::string> Args;
    std::string FileName;
    bool Help;
    bool Version;
  } const cases[] = {
      {{}, "", false, false},
      {{"scan.ply"}, "scan.ply", false, false},
      {{"--help"}, "", true, false},
      {{"-h"}, "", true, false},
      {{"--version"}, "", false, true},
      {{"--", "-odd name.csv"}, "-odd name.csv", false, false},
      {{"--", "--help"}, "--help", false, false},
      {{"-"}, "-", false, false},
  };
  for (const Case& c : cases) {
    const StartOptions options = ParseStartOptions(c.Args);
    EXPECT_EQ(options.FileName, c.FileName) << testing::PrintToString(c.Args);
    EXPECT_EQ(options.Help, c.Help) << testing::PrintToString(c.Args);
    EXPECT_EQ(options.Version, c.Version) << testing::PrintToString(c.Args);
  }
}

TEST(StartOptions, RefusesWhatItCannotFollow) {
  struct Case {
    std::vector<std::string> Args;
    std::string Message;
  } const cases[] = {
      {{"--open", "a.ply"}, "unknown option '--open'"},
      {{"-platform", "offscreen"}, "unknown option '-platform'"},
      {{"a.ply", "b.ply"}, "one file at a time: 'a.ply' and 'b.ply'"},
      {{""}, "the file name is empty"},
  };
  for (const Case& c : cases) {
    try {
      ParseStartOptions(c.Args);
      ADD_FAILURE() << "no error for " << testing::PrintToString(c.Args);
    } catch (const StartUsageError& error) {
      EXPECT_EQ(error.what(), c.Message);
    }
  }
}

} // namespace
} // namespace stelvane
