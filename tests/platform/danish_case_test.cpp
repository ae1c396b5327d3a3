/*
 * Pins which bytes UpCaseDanish raises and which it leaves, for single bytes and for strings.
 */
#include "platform/danish_case.h"

#include <gtest/gtest.h>

namespace vimra::platform {
namespace {

TEST(DanishCase, UpperCasesAsciiAndTheDanishLettersOnly) {
  EXPECT_EQ(UpCaseDanish(std::uint8_t{155}), 157);  // ø
  EXPECT_EQ(UpCaseDanish(std::uint8_t{145}), 146);  // æ
  EXPECT_EQ(UpCaseDanish(std::uint8_t{134}), 143);  // å
  EXPECT_EQ(UpCaseDanish(std::uint8_t{130}), 130);  // é stays
  // The brace is the byte right after z, so it catches a range one too long.
  EXPECT_EQ(UpCaseDanish(std::string_view("abz{")), "ABZ{");
}

}  // namespace
}  // namespace vimra::platform
