#include "platform/dos.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vimra::platform {
namespace {

namespace fs = std::filesystem;

class Dos : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all("dos");
    fs::create_directories("dos/Modeller");
  }
};

TEST_F(Dos, NamesAreFoundWhateverTheirCaseAndEitherSlash) {
  ASSERT_TRUE(WriteFileBytes("dos/Modeller/Fald.MOD", "x"));
  EXPECT_TRUE(FileExists("DOS\\MODELLER\\FALD.MOD"));
  EXPECT_TRUE(FileExists("dos/modeller/fald.mod"));
  EXPECT_EQ(HostPath("DOS\\MODELLER\\FALD.MOD"), "dos/Modeller/Fald.MOD");
  // A name that does not exist keeps the case it was given in.
  EXPECT_EQ(HostPath("DOS/MODELLER/NY.MOD"), "dos/Modeller/NY.MOD");
  // The Danish letters of code page 865 count as letters with a case.
  ASSERT_TRUE(WriteFileBytes("dos/\x91" "ble.vrd", "y"));
  EXPECT_TRUE(FileExists("DOS/\x92" "BLE.VRD"));
  EXPECT_TRUE(fs::exists(fs::u8path("dos/\xc3\xa6" "ble.vrd")));
}

TEST_F(Dos, TextFilesAreLinesWithCrLf) {
  ASSERT_TRUE(WriteTextLines("dos/a.txt", {"Points 3", "VARIABLES X,V"}));
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes("dos/a.txt", bytes));
  EXPECT_EQ(bytes, "Points 3\r\nVARIABLES X,V\r\n");

  // CR LF, LF and CR alone all end a line.
  ASSERT_TRUE(WriteFileBytes("dos/b.txt", "one\r\ntwo\nthree\rfour\r\rsix\x1a" "after"));
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadTextLines("dos/b.txt", lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "four", "", "six"}));
  EXPECT_FALSE(ReadTextLines("dos/none.txt", lines));
  EXPECT_FALSE(ReadTextLines("dos\\modeller", lines));
}

TEST_F(Dos, AFileLargerThanTheReaderTakesIsNotRead) {
  std::string bytes = "old";
  EXPECT_EQ(ReadFileUpTo("dos/none", 10, bytes), FileRead::NotOpened);
  ASSERT_TRUE(WriteFileBytes("dos/c.txt", "0123456789"));
  EXPECT_EQ(ReadFileUpTo("dos/c.txt", 10, bytes), FileRead::Read);
  EXPECT_EQ(bytes, "0123456789");
  EXPECT_EQ(ReadFileUpTo("dos/c.txt", 9, bytes), FileRead::TooLarge);
  EXPECT_EQ(bytes, "");
  // Whatever reads a file whole takes no more than LargestWholeFile (a
  // sparse file: nothing on the disk).
  fs::resize_file("dos/c.txt", LargestWholeFile + 1);
  EXPECT_FALSE(ReadFileBytes("dos/c.txt", bytes));
  std::vector<std::string> lines;
  EXPECT_FALSE(ReadTextLines("dos/c.txt", lines));
}

// Help files and table definitions from a UTF-8 editor arrive in cp865, and
// a cp865 file is never taken for UTF-8 by accident.
TEST_F(Dos, TextFilesInUtf8AreReadAsCodePage865) {
  struct Case {
    std::string bytes;
    std::string cp865;
  };
  const Case cases[] = {
      {"plain ASCII", "plain ASCII"},
      {"h\x9b" "jde \x91" "ble \x86", "h\x9b" "jde \x91" "ble \x86"},  // cp865 stays
      {"h\xc3\xb8jde \xc3\x86" "BLE \xc3\x85", "h\x9b" "jde \x92" "BLE \x8f"},
      {"\xEF\xBB\xBFx := 1", "x := 1"},                        // the byte-order mark goes
      {"\xEF\xBB\xBF" "h\xc3\xb8j", "h\x9bj"},
      {"pris \xe2\x82\xac 2", "pris ? 2"},                      // no euro sign in cp865
      {"\xc3\xb8 og \x9b", "\xc3\xb8 og \x9b"},                  // not valid UTF-8: cp865
      {"\xed\xa0\x80 \xc0\xaf", "\xed\xa0\x80 \xc0\xaf"},        // a surrogate, an overlong form
  };
  for (const Case& c : cases) EXPECT_EQ(TextFileToCp865(c.bytes), c.cp865) << c.bytes;

  ASSERT_TRUE(WriteFileBytes("dos/u.hlp", "//1\n Hj\xc3\xa6lp til \xc3\xb8velsen\n"));
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadTextLines("dos/u.hlp", lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"//1", " Hj\x91lp til \x9bvelsen"}));
}

TEST_F(Dos, ArgumentsArriveInCodePage865) {
  const char* argv[] = {"vimra", "h\xc3\xb8j", nullptr};
  SetCommandLine(2, argv);
  EXPECT_EQ(ParamCount(), 1);
  EXPECT_EQ(ParamStr(1), "h\x9bj");
  EXPECT_EQ(ParamStr(2), "");
}

ExitHandler replaced = nullptr;
void Second() {
  WriteStdout("second ");
  ExitProc = replaced;
}
void First() { WriteStdout("first"); }

TEST(DosDeathTest, HaltRunsTheExitChainAndEndsWithTheCode) {
  EXPECT_EXIT(
      {
        std::freopen("halt.txt", "w", stdout);
        ExitProc = First;
        replaced = ExitProc;
        ExitProc = Second;
        Halt(3);
      },
      ::testing::ExitedWithCode(3), "");
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes("halt.txt", bytes));
  EXPECT_EQ(bytes, "second first");
}

}  // namespace
}  // namespace vimra::platform
