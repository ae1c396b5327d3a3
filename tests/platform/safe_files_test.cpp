#include "platform/safe_files.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/dos.h"

namespace vimra::platform {
namespace {

namespace fs = std::filesystem;

std::string Contents(const std::string& name) {
  std::string bytes;
  return ReadFileBytes(name, bytes) ? bytes : "(none)";
}

std::set<std::string> Entries() {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.insert(entry.path().filename().string());
  return names;
}

// The id of a process that has ended.
pid_t GonePid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

class SafeFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::current_path();
    fs::remove_all("safe_files");
    fs::create_directory("safe_files");
    fs::current_path("safe_files");
  }
  void TearDown() override { fs::current_path(home_); }

 private:
  fs::path home_;
};

// What a crash leaves: a set with a complete marker is finished, the new
// files an incomplete one names go; files of a process that still runs, a
// marker that names files outside the folder and files no marker names stay
// as they are, however much they look like new files of a set.
TEST_F(SafeFiles, TheStartFinishesOrRemovesWhatACrashLeft) {
  const std::string gone = std::to_string(GonePid());
  const std::string running = std::to_string(getppid());
  const std::string outside = fs::current_path().parent_path() / "outside.txt";
  ASSERT_TRUE(WriteFileBytes(outside, "outside"));
  const struct {
    std::string name, bytes;
  } left[] = {
      {"A.mod", "old a"},
      {"A.mod$" + gone + "-1", "new a"},
      {"A.vrd$" + gone + "-1", "new v"},
      {"VIMRAII.GEM$" + gone + "-1", "A.mod$" + gone + "-1\nA.mod\nA.vrd$" + gone + "-1\nA.vrd\nEND\n"},
      // Cut off while its marker was written.
      {"B.mod$" + gone + "-2", "new b"},
      {"VIMRAII.GEM$" + gone + "-2", "B.mod$" + gone + "-2\nB.mod\n"},
      // No marker names them: the user's own, or new files of a release that
      // wrote its marker last, which cannot be told from the user's.
      {"C.mod$" + gone + "-3", "new c"},
      {"noter$" + gone + "-7", "mine"},
      // Somebody else's marker, pointing out of the folder.
      {"VIMRAII.GEM$" + gone + "-4", "../outside.txt$" + gone + "-4\n../outside.txt\nEND\n"},
      {"../outside.txt$" + gone + "-4", "rubbish"},
      // A set in progress elsewhere.
      {"D.mod$" + running + "-1", "new d"},
      {"VIMRAII.GEM$" + running + "-1", "D.mod$" + running + "-1\nD.mod\nEND\n"},
      // Just names with a dollar.
      {"PENGE$", "kr"},
      {"X$1-", "x"},
  };
  for (const auto& file : left) ASSERT_TRUE(WriteFileBytes(file.name, file.bytes)) << file.name;
  CompleteFileSets(".");
  EXPECT_EQ(Contents("A.mod"), "new a");
  EXPECT_EQ(Contents("A.vrd"), "new v");
  EXPECT_EQ(Contents("B.mod"), "(none)");
  EXPECT_EQ(Contents("C.mod"), "(none)");
  EXPECT_EQ(Contents("noter$" + gone + "-7"), "mine");
  EXPECT_EQ(Contents(outside), "outside");
  EXPECT_EQ(Entries(), (std::set<std::string>{"A.mod", "A.vrd", "C.mod$" + gone + "-3", "noter$" + gone + "-7",
                                              "D.mod$" + running + "-1", "VIMRAII.GEM$" + running + "-1", "PENGE$",
                                              "X$1-"}));
  fs::remove(outside);
  fs::remove("../outside.txt$" + gone + "-4");
}

TEST_F(SafeFiles, ASetReplacesItsFilesAndLeavesNothingBeside) {
  ASSERT_TRUE(WriteFileBytes("M.mod", "old"));
  // An existing file is found whatever the case of its name, as DOS finds it.
  const NewFile files[] = {{"m.MOD", "new model"}, {"M.vrd", "new values"}};
  EXPECT_TRUE(ReplaceFileSet(files));
  EXPECT_EQ(Entries(), (std::set<std::string>{"M.mod", "M.vrd"}));
  EXPECT_EQ(Contents("M.mod"), "new model");
  // All files of a set lie in one folder.
  fs::create_directory("SUB");
  const NewFile split[] = {{"M.mod", "a"}, {"SUB/M.vrd", "b"}};
  EXPECT_FALSE(ReplaceFileSet(split));
  EXPECT_EQ(Contents("M.mod"), "new model");
}

}  // namespace
}  // namespace vimra::platform
