#include "lang/model_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dos.h"
#include "platform/danish_case.h"
#include "settings/settings_file.h"

namespace vimra::lang {
namespace {

TEST(ModelFiles, FileContentsBecomeATextBuffer) {
  struct Case {
    std::string contents;
    std::string text;
    TextLoad result;
  };
  const Case cases[] = {
      {"", "\r\n\x1a", TextLoad::Empty},
      {"X := 1", "X := 1\r\n\x1a", TextLoad::Loaded},
      {"X := 1\r\n", "X := 1\r\n\x1a", TextLoad::Loaded},
      {"X := 1\r\n\x1a" "rest", "X := 1\r\n\x1a", TextLoad::Loaded},
      // Lines ended by LF alone get their CR.
      {"X := 1\nY := 2\r\n\n", "X := 1\r\nY := 2\r\n\r\n\x1a", TextLoad::Loaded},
      // And lines ended by CR alone (an old Macintosh's) get their LF.
      {"X := 1\rY := 2\r", "X := 1\r\nY := 2\r\n\x1a", TextLoad::Loaded},
      {"X := 1\r\rY := 2\n\rZ", "X := 1\r\n\r\nY := 2\r\n\r\nZ\r\n\x1a", TextLoad::Loaded},
      {std::string(1997, 'a'), std::string(1997, 'a') + "\r\n\x1a", TextLoad::Loaded},
      {std::string(1997, 'a') + "\r\n", std::string(1997, 'a') + "\r\n\x1a", TextLoad::Loaded},
      {std::string(1998, 'a'), std::string(1997, 'a') + "\r\n\x1a", TextLoad::Cut},
  };
  for (const Case& c : cases) {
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
  EXPECT_EQ(text.substr(text.size() - 9), "X := 1\r\n\x1a");
}

TEST(ModelFiles, AFileThatCannotBeOpenedOrIsTooLargeLeavesTheText) {
  std::string text = "kept";
  EXPECT_EQ(LoadModelText("findes-ikke.mod", text), TextLoad::NotOpened);
  EXPECT_EQ(text, "kept");

  // The largest file that may hold a text is read, and cut as any long text.
  ASSERT_TRUE(platform::WriteFileBytes("stor.mod", std::string(LargestModelFile, 'a')));
  EXPECT_EQ(LoadModelText("stor.mod", text), TextLoad::Cut);
  // One byte more, or gigabytes (a sparse file, nothing on the disk), are
  // refused before anything is read.
  text = "kept";
  ASSERT_TRUE(platform::WriteFileBytes("stor.mod", std::string(LargestModelFile + 1, 'a')));
  EXPECT_EQ(LoadModelText("stor.mod", text), TextLoad::TooLarge);
  std::filesystem::resize_file("stor.mod", std::uintmax_t{3} << 30);
  EXPECT_EQ(LoadModelText("stor.mod", text), TextLoad::TooLarge);
  EXPECT_EQ(text, "kept");
  std::filesystem::remove("stor.mod");
}

TEST(ModelFiles, DanishLettersAreSpelledInTheCaseOfTheRestOfTheName) {
  struct Case {
    std::string name, file;
  } cases[] = {
      {"D\x92MPFJ", "DAEMPFJ"},  {"d\x91mpfj", "daempfj"},  {"B\x9blge", "Boelge"},
      {"\x92" "ble", "Aeble"}, {"\x8f", "AA"},            {"\x86-2", "aa-2"},
      {"S\x9d\x86", "SOEAA"},    {"\x9d\x8f\x92", "OEAAAE"}, {"FJEDER", "FJEDER"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AsciiFileName(c.name), c.file) << c.file;
    // However the name is typed, its upper case names the same file.
    EXPECT_EQ(platform::UpCaseDanish(AsciiFileName(platform::UpCaseDanish(c.name))), platform::UpCaseDanish(c.file));
  }
}

TEST(ModelFiles, TheDirectoriesInFrontOfTheNameStayAsTheUserHasThem) {
  // /home/søren/Øvelser/Bølge and a demonstration's HENFALD.d under /bøger.
  const ModelFileNamesRecord files = ModelFileNames("/home/s\x9bren/\x9dvelser/B\x9blge");
  EXPECT_EQ(files.model, "/home/s\x9bren/\x9dvelser/Boelge.mod");
  EXPECT_EQ(files.values, "/home/s\x9bren/\x9dvelser/Boelge.vrd");
  EXPECT_EQ(files.parameters, "/home/s\x9bren/\x9dvelser/Boelge.par");
  EXPECT_EQ(ModelFileNames("\\b\x9bger.d\\HENFALD.d").values, "\\b\x9bger.d\\HENFALD.dvr");
  EXPECT_EQ(ModelFileNames("fjeder").model, "fjeder.mod");
}

}  // namespace
}  // namespace vimra::lang
