/*
 * Checks how the bytes of a model file become a text buffer that ends in CR LF and \x1a and stays
 * within TextBufferSize, and which TextLoad value reports the outcome.
 */
#include "workbench/model_files.h"

#include <gtest/gtest.h>

#include <string>

namespace vimra::workbench {
namespace {

TEST(ModelFiles, FileContentsBecomeATextBuffer) {
  struct Case {
    std::string contents;
    std::string text;
    TextLoad result;
  };
  // The limit shows in the last rows: 1997 characters and the three closing bytes make 2000, while
  // a 1998th character is dropped and reported as Cut.
  const Case cases[] = {
      {"", "\r\n\x1a", TextLoad::Empty},
      {"X := 1", "X := 1\r\n\x1a", TextLoad::Loaded},
      {"X := 1\r\n", "X := 1\r\n\x1a", TextLoad::Loaded},
      {"X := 1\r\n\x1a" "rest", "X := 1\r\n\x1a", TextLoad::Loaded},
      // Lines ended by LF alone get their CR.
      {"X := 1\nY := 2\r\n\n", "X := 1\r\nY := 2\r\n\r\n\x1a", TextLoad::Loaded},
      {std::string(1997, 'a'), std::string(1997, 'a') + "\r\n\x1a", TextLoad::Loaded},
      {std::string(1997, 'a') + "\r\n", std::string(1997, 'a') + "\r\n\x1a", TextLoad::Loaded},
      {std::string(1998, 'a'), std::string(1997, 'a') + "\r\n\x1a", TextLoad::Cut},
  };
  for (const Case& c : cases) {
    // Starts filled to show that the old text is replaced, also by an empty file.
    std::string text = "old";
    EXPECT_EQ(TextFromFileContents(c.contents, text), c.result) << c.contents.size();
    EXPECT_EQ(text, c.text) << c.contents.size();
    EXPECT_LE(text.size(), TextBufferSize);
  }
}

TEST(ModelFiles, ALongTextKeepsItsWholeLines) {
  std::string contents;
  while (contents.size() < 2100) contents += "X := 1\r\n";
  std::string text;
  EXPECT_EQ(TextFromFileContents(contents, text), TextLoad::Cut);
  EXPECT_LE(text.size(), TextBufferSize);
  // The contents are 263 lines of 8 bytes, 2104 in all; the cut must fall between lines, not
  // inside one.
  EXPECT_EQ(text.substr(text.size() - 9), "X := 1\r\n\x1a");
}

TEST(ModelFiles, AFileThatCannotBeOpenedLeavesTheText) {
  std::string text = "kept";
  EXPECT_EQ(LoadModelText("findes-ikke.mod", text), TextLoad::NotOpened);
  EXPECT_EQ(text, "kept");
}

}  // namespace
}  // namespace vimra::workbench
