#include "platform/safe_files.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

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

// The step of a set at which the hook says no, as a failed rename does.
int failAt = -1;

// Steps of a set of two files: 0 and 1 make them, 2 completes the marker,
// 3 and 4 rename, 5 removes the marker.
TEST_F(SafeFiles, ASetWhoseRenameFailedNeverComesBackOverANewerSave) {
  ASSERT_TRUE(WriteFileBytes("M.mod", "old m"));
  ASSERT_TRUE(WriteFileBytes("M.vrd", "old v"));
  const NewFile stale[] = {{"M.mod", "stale m"}, {"M.vrd", "stale v"}};
  const NewFile good[] = {{"M.mod", "good m"}, {"M.vrd", "good v"}};
  SetFileSetStepHook([](int step) { return step != failAt; });
  // A rename that fails leaves the set to be finished; the one after it
  // puts an end to it, or, broken off before its marker went, keeps that
  // marker to say the older set is over. This process counts as gone to
  // CompleteFileSets, as at the next start or when F2 comes back here.
  for (const int goodBreaksAt : {-1, 5}) {
    const std::string values = Contents("M.vrd");
    failAt = 4;
    EXPECT_EQ(WriteFileSet(stale), FileSetResult::Pending);
    EXPECT_EQ(Contents("M.mod"), "stale m");
    EXPECT_EQ(Contents("M.vrd"), values);
    failAt = goodBreaksAt;
    EXPECT_EQ(WriteFileSet(good), FileSetResult::Replaced);
    if (goodBreaksAt < 0) {
      EXPECT_EQ(Entries(), (std::set<std::string>{"M.mod", "M.vrd"}));
    }
    CompleteFileSets(".");
    EXPECT_EQ(Contents("M.mod"), "good m") << goodBreaksAt;
    EXPECT_EQ(Contents("M.vrd"), "good v") << goodBreaksAt;
    EXPECT_EQ(Entries(), (std::set<std::string>{"M.mod", "M.vrd"})) << goodBreaksAt;
  }
  SetFileSetStepHook(nullptr);
}

// A set that a process left complete, and a file it would replace that
// changed after: the newer file stays, and so does the one beside it.
TEST_F(SafeFiles, ARollForwardNeverReplacesNewerFiles) {
  const std::string token = std::to_string(GonePid()) + "-1";
  ASSERT_TRUE(WriteFileBytes("N.mod$" + token, "waiting m"));
  ASSERT_TRUE(WriteFileBytes("N.vrd$" + token, "waiting v"));
  const std::string marker = "VIMRAII.GEM$" + token;
  ASSERT_TRUE(WriteFileBytes(marker, "N.mod$" + token + "\nN.mod\nN.vrd$" + token + "\nN.vrd\nEND\n"));
  fs::last_write_time(marker, fs::last_write_time(marker) - std::chrono::hours(1));
  ASSERT_TRUE(WriteFileBytes("N.mod", "newer m"));
  ASSERT_TRUE(WriteFileBytes("N.vrd", "newer v"));
  fs::last_write_time("N.vrd", fs::last_write_time(marker) - std::chrono::minutes(1));
  CompleteFileSets(".");
  EXPECT_EQ(Contents("N.mod"), "newer m");
  EXPECT_EQ(Contents("N.vrd"), "newer v");
  EXPECT_EQ(Entries(), (std::set<std::string>{"N.mod", "N.vrd"}));
}

// A pipe whose ends close in a child that does not use them.
struct Pipe {
  int ends[2] = {-1, -1};
  Pipe() { EXPECT_EQ(pipe(ends), 0); }
  ~Pipe() { CloseBoth(); }
  void CloseBoth() {
    for (int& end : ends)
      if (end >= 0) close(std::exchange(end, -1));
  }
  void CloseWrite() { close(std::exchange(ends[1], -1)); }
  // A byte, or 0 at the end of the pipe.
  char Read() const {
    char byte = 0;
    return read(ends[0], &byte, 1) == 1 ? byte : 0;
  }
  void Write(char byte) const { ASSERT_EQ(write(ends[1], &byte, 1), 1); }
};

Pipe* paused = nullptr;
Pipe* resume = nullptr;
Pipe* waiting = nullptr;

pid_t SaveInChild(const std::string& letter, FileSetStepHook hook) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child != 0) return child;
  SetFileSetStepHook(hook);
  const NewFile files[] = {{"S.mod", letter}, {"S.vrd", letter}, {"S.par", letter}};
  _exit(WriteFileSet(files) == FileSetResult::Replaced ? 0 : 1);
}

// Two homes sharing a library save one model at the same time: one waits
// for the other, and the model is wholly the one or the other's. The first
// stops between its renames (steps 4 to 6 for three files) until the second
// has found the model busy, or has saved without looking.
TEST_F(SafeFiles, TwoSavesOfOneModelNeverMixTheirFiles) {
  Pipe pausedPipe, resumePipe;
  paused = &pausedPipe;
  resume = &resumePipe;
  const pid_t first = SaveInChild("a", [](int step) {
    if (step == 5) {
      paused->Write('p');
      resume->Read();
    }
    return true;
  });
  ASSERT_EQ(pausedPipe.Read(), 'p');
  // Made after the first child, so that its end comes when the second's does.
  Pipe waitingPipe;
  waiting = &waitingPipe;
  const pid_t second = SaveInChild("b", [](int step) {
    static bool told = false;
    if (step == LockBusyStep && !std::exchange(told, true)) waiting->Write('w');
    return true;
  });
  waitingPipe.CloseWrite();
  waitingPipe.Read();
  resumePipe.Write('r');
  for (const pid_t child : {first, second}) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(Contents("S.mod"), "b");
  EXPECT_EQ(Contents("S.vrd"), "b");
  EXPECT_EQ(Contents("S.par"), "b");
  EXPECT_EQ(Entries(), (std::set<std::string>{"S.mod", "S.vrd", "S.par"}));
}

// Processes started at the same moment in one folder: exactly one of them
// has the lock, each time.
TEST_F(SafeFiles, OfProcessesStartingTogetherOneTakesTheLock) {
  constexpr int Rounds = 20;
  constexpr int Starts = 6;
  for (int round = 0; round < Rounds; ++round) {
    fs::remove("VIMRAII.LCK");
    Pipe go, told, hold;
    std::vector<pid_t> children;
    for (int n = 0; n < Starts; ++n) {
      std::fflush(nullptr);
      const pid_t child = fork();
      if (child == 0) {
        go.CloseWrite();
        go.Read();
        long holder = 0;
        told.Write(TakeLockFile("VIMRAII.LCK", holder) ? 'y' : 'n');
        hold.CloseWrite();
        hold.Read();
        _exit(0);
      }
      children.push_back(child);
    }
    go.CloseWrite();
    int taken = 0;
    for (int n = 0; n < Starts; ++n) taken += told.Read() == 'y' ? 1 : 0;
    hold.CloseWrite();
    for (const pid_t child : children) waitpid(child, nullptr, 0);
    EXPECT_EQ(taken, 1) << round;
  }
}

// A lock is this program's only while its process holds it: a lock file
// naming a process that runs (a pid used again) is taken over; the holder
// lets it go from whatever folder it is in, and leaves that folder's
// files alone.
TEST_F(SafeFiles, ALockIsHeldByItsProcessNotByTheIdItNames) {
  ASSERT_TRUE(WriteFileBytes("VIMRAII.LCK", std::to_string(getppid()) + "\n"));
  long holder = 0;
  ASSERT_TRUE(TakeLockFile("VIMRAII.LCK", holder));
  EXPECT_EQ(Contents("VIMRAII.LCK"), std::to_string(getpid()) + "\n");
  fs::create_directory("MODELLER");
  ASSERT_TRUE(WriteFileBytes("MODELLER/VIMRAII.LCK", std::to_string(getpid()) + "\n"));
  fs::current_path("MODELLER");
  ReleaseLockFile();
  EXPECT_EQ(Contents("VIMRAII.LCK"), std::to_string(getpid()) + "\n");
  fs::current_path("..");
  EXPECT_EQ(Contents("VIMRAII.LCK"), "(none)");
}

}  // namespace
}  // namespace vimra::platform
