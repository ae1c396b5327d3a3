#include "platform/dos.h"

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

  ASSERT_TRUE(WriteFileBytes("dos/b.txt", "one\r\ntwo\nthree\x1a" "after"));
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadTextLines("dos/b.txt", lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_FALSE(ReadTextLines("dos/none.txt", lines));
  EXPECT_FALSE(ReadTextLines("dos\\modeller", lines));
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
