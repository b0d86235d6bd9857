// The import under a memory limit: lines of any length and inputs that never end run in bounded
// memory, and points that outgrow the memory end the import with "Out of memory".
#include "formats/PointImport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "common/Errors.h"
#include "formats/PointFields.h"
#include "PipeFeeder.h"

namespace stelvane {
namespace {

constexpr std::uint64_t MiB = 1024 * 1024;
[[noreturn]] void fail(const std::string& What) {
  std::fprintf(stderr, "%s\n", What.c_str());
  std::exit(1);
}

// Imports Stream with Room bytes of address space beyond what the process holds, and exits with
// 0 when the outcome is Message and Points (unscaled, as a failed import leaves them).
[[noreturn]] void importWithin(std::uint64_t Room, const TStream& Stream, const std::string& Message,
                               const PointSet& Points) {
  TPipeFeeder feeder(Stream);
  limitAddressSpace(Room);
  PointSet read;
  std::string message;
  try {
    ImportPoints(feeder.Name(), '.', read, 800);
  } catch (const std::exception& error) {
    message = ErrorDisplayText(error);
  }
  if (message != Message)
    fail("message '" + message + "' where '" + Message + "' was due");
  if (read != Points)
    fail(std::to_string(read.size()) + " points, not the ones due");
  std::exit(0);
}

std::string convertError(const std::string& Text) {
  return ErrorDisplayText(EConvertError(Text));
}

TEST(ImportMemoryTest, LongAndEndlessLinesStayWithinAFixedAmount) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's quarantine keeps freed memory mapped beyond any tight limit";
#endif
  const std::string stop = "\nstop,0,0\n";
  const std::string quotedFours = std::string(MaxQuotedFieldText, '4') + "...";
  struct Case {
    const char* name;
    TStream stream;
    std::string message;
    PointSet points;
  } const cases[] = {
      {"zero bytes, no comma", {"", std::string(1, '\0'), 256 * MiB, "\n1,2,3" + stop},
       convertError("stop"), {{1, 1, 2, -3}}},
      {"blanks before a number", {"", " ", 256 * MiB, "7,8,9" + stop}, convertError("stop"), {{1, 7, 8, -9}}},
      {"leading zeros", {"", "0", 256 * MiB, "1.5,2,3" + stop}, convertError("stop"), {{1, 1.5, 2, -3}}},
      {"endless fraction digits", {"0.", "3", 256 * MiB, ",2,3" + stop}, convertError("stop"),
       {{1, 1.0 / 3, 2, -3}}},
      {"blanks after the third field", {"1,2,3", " ", 256 * MiB, stop}, convertError("stop"), {{1, 1, 2, -3}}},
      {"carriage returns everywhere", {"1,2,", "\r", 256 * MiB, "3" + stop}, convertError("stop"),
       {{1, 1, 2, -3}}},
      {"endless after a bad first field", {"5,6,7\nx,", std::string(1, '\0'), endless, ""}, convertError("x"),
       {{1, 5, 6, -7}}},
      {"endless third field", {"1,2,", "4", endless, ""}, convertError(quotedFours), {}},
  };
  for (const Case& c : cases)
    EXPECT_EXIT(importWithin(64 * MiB, c.stream, c.message, c.points), ::testing::ExitedWithCode(0), "")
        << c.name;
}

// Every line a point; the points read before the one that no longer fits stay, unscaled. The
// import stops before an allocation fails, as where the system would end the process instead.
TEST(ImportMemoryTest, PointsBeyondTheAvailableMemoryEndTheImport) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's quarantine keeps freed memory mapped beyond any tight limit";
#endif
  const auto check = [](std::uint64_t Room) {
    TPipeFeeder feeder({"", "1,2,3\n", endless, ""});
    limitAddressSpace(Room);
    PointSet read;
    try {
      ImportPoints(feeder.Name(), '.', read, 800);
      fail("the import ended without an error");
    } catch (const EOutOfMemory&) {
      // the import saw it coming: no allocation had to fail
    } catch (const std::exception& error) {
      fail(std::string("the import ended with ") + error.what());
    }
    if (read.size() < 1000000)
      fail("only " + std::to_string(read.size()) + " points");
    for (std::size_t i = 0; i < read.size(); ++i)
      if (read[i] != ScenePoint{std::uint8_t(i == 0), 1, 2, -3})
        fail("point " + std::to_string(i) + " is not as read");
    std::exit(0);
  };
  EXPECT_EXIT(check(160 * MiB), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace stelvane
