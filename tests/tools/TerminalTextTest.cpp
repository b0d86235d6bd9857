/*
 * Puts each of the 256 byte values between two plain letters and compares TerminalText's result
 * with an expected string built here by separate arithmetic.
 */
#include "TerminalText.h"

#include <gtest/gtest.h>

namespace stelvane {
namespace {

TEST(TerminalTextTest, EveryControlByteIsWrittenAsHex) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string text = "a" + std::string(1, char(byte)) + "b";
    // Bytes from 128 up count as ordinary, so UTF-8 text must come back unchanged.
    const bool control = byte < 32 || byte == 127;
    static constexpr char hex[] = "0123456789ABCDEF";
    const std::string expected =
        control ? std::string("a\\x") + hex[byte / 16] + hex[byte % 16] + "b" : text;
    EXPECT_EQ(TerminalText(text), expected) << byte;
  }
  EXPECT_EQ(TerminalText(""), "");
  EXPECT_EQ(TerminalText("\x1b[2J\a"), "\\x1B[2J\\x07");
}

} // namespace
} // namespace stelvane
