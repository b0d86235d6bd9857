#include "common/Errors.h"

#include <cerrno>

#include <gtest/gtest.h>

#include <new>
#include <string>

namespace stelvane {
namespace {

TEST(ErrorsTest, MessagesAreTheSystemTexts) {
  EXPECT_STREQ(EInvalidOp().what(), "Invalid floating point operation");
  EXPECT_STREQ(EZeroDivide().what(), "Floating point division by zero");
  EXPECT_STREQ(EOverflow().what(), "Floating point overflow");
  EXPECT_STREQ(EConvertError("x").what(), "'x' is not a valid floating point value");
  EXPECT_STREQ(EConvertError("").what(), "'' is not a valid floating point value");
  EXPECT_STREQ(EInOutError(2).what(), "File not found");
  EXPECT_STREQ(EInOutError(5).what(), "File access denied");
  EXPECT_STREQ(EInOutError(103).what(), "I/O error 103");
}

// Refusals and missing files get their words; every other failure its own errno, whatever the
// number (EIO is 5 and ENOENT's neighbour ESRCH is 3 on Linux).
TEST(ErrorsTest, ErrnoGivesTheWordsOnlyForRefusalsAndMissingFiles) {
  struct Case {
    int error;
    std::string message;
  } const cases[] = {
      {ENOENT, "File not found"},
      {ENOTDIR, "File not found"},
      {EACCES, "File access denied"},
      {EPERM, "File access denied"},
      {EISDIR, "File access denied"},
      {EIO, "I/O error " + std::to_string(EIO)},
      {ESRCH, "I/O error " + std::to_string(ESRCH)},
      {EMFILE, "I/O error " + std::to_string(EMFILE)},
      {ENAMETOOLONG, "I/O error " + std::to_string(ENAMETOOLONG)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EInOutError::FromErrno(c.error).what(), c.message) << "errno " << c.error;
  EXPECT_EQ(EInOutError::FromErrno(EIO).ErrorCode(), EIO);
  EXPECT_EQ(EInOutError::FromErrno(ENOENT).ErrorCode(), 2);
  EXPECT_EQ(EInOutError::FromErrno(EACCES).ErrorCode(), 5);
}

TEST(ErrorsTest, DisplayAddsAFullStopOnlyAfterCharactersSortingAfterThePoint) {
  struct Case {
    const char* message;
    const char* shown;
  } const cases[] = {
      {"File not found", "File not found."},
      {"I/O error 5", "I/O error 5."},
      {"Done.", "Done."},
      {"Why?", "Why?."}, // '?' sorts after '.'
      {"(a)", "(a)"},     // ')' sorts before '.'
      {"a-", "a-"},
      {"", ""},
      {"\xB0", "\xB0."}, // bytes above 127 sort after '.'
  };
  for (const auto& c : cases)
    EXPECT_EQ(ErrorDisplayText(std::string(c.message)), c.shown) << c.message;
  EXPECT_EQ(ErrorDisplayText(EConvertError("x")), "'x' is not a valid floating point value.");
  EXPECT_EQ(ErrorDisplayText(std::bad_alloc()), "Out of memory.");
  EXPECT_EQ(ErrorDisplayText(EOutOfMemory()), "Out of memory.");
}

} // namespace
} // namespace stelvane
