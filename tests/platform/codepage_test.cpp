#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace vimra::platform {
namespace {

// ASCII text is passed on without a conversion; beside a character that
// needs one it must come out of the conversion the same, control codes
// included, or the two ways would differ.
TEST(CodePage, AsciiIsTheSameInBothWithOrWithoutTheConversion) {
  std::string ascii;
  for (int c = 0; c < 0x80; ++c) ascii += static_cast<char>(c);
  EXPECT_EQ(Cp865ToUtf8(ascii), ascii);
  EXPECT_EQ(Utf8ToCp865(ascii), ascii);
  EXPECT_EQ(Cp865ToUtf8(ascii + "\x91\x9B\x86"), ascii + "\xC3\xA6\xC3\xB8\xC3\xA5");
  EXPECT_EQ(Utf8ToCp865(ascii + "\xC3\xA6\xC3\xB8\xC3\xA5"), ascii + "\x91\x9B\x86");
  EXPECT_EQ(Utf8ToCp865("\xE2\x82\xAC" + ascii), "?" + ascii);
}

}  // namespace
}  // namespace vimra::platform
