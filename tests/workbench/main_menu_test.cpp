/*
 * Scripted keys drive the main menu, the title screen and the recovery notice, and the results are
 * checked against stored pictures, session fields and files on disk. Each case queues its keys
 * first and then calls the screen function, often through RunsOut, which tells whether the
 * function still wanted keys when the script ended. The recovery cases put a model into the shared
 * session, let KeepUnsavedModel write it, and let ShowRecoveryNotice report it from the notice
 * file. Session, settings and working directory are shared state, so cases delete leftover files
 * before they start or after they end.
 */
#include "workbench/main_menu.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/dos.h"
#include "platform/safe_files.h"
#include "settings/settings_file.h"
#include "workbench/help_window.h"
#include "lang/model_files.h"
#include "workbench/model_state.h"
#include "workbench/recovery.h"
#include "workbench/session.h"
#include "views/view_settings.h"
#include "workbench/workbench_state.h"
#include "workbench_fixture.h"

namespace vimra::workbench {
namespace {

using testing::WorkbenchTest;

TEST_F(WorkbenchTest, TheTitleScreenShowsTheProductAndAKeyEndsItsWait) {
  Keys("\"m\"");
  ShowTitleScreen();
  EXPECT_TRUE(MatchesFixture("title.png"));
  // The key ended the wait and chooses nothing in the menu: "f" and "j"
  // leave the program at once.
  Keys("\"f\" \"j\"");
  EXPECT_FALSE(RunsOut(MainMenu));
}

TEST_F(WorkbenchTest, TheMainMenuTakesLowerCaseAndQuitsOnlyOnJ) {
  // The picture is taken in mid-script, before the last two keys leave the menu, so it shows the
  // menu after the mixed-case keys x, F and n.
  Keys("\"x\" \"F\" \"n\" shot menu.png \"f\" \"J\"");
  EXPECT_FALSE(RunsOut(MainMenu));
  EXPECT_TRUE(MatchesFixture("menu.png", true));
  // Cleared so that the check at the end speaks of the second run alone, where Esc must not ask to
  // quit.
  Session().key.QuitRequested = false;
  Keys("\"f\" <Esc>");
  // True here means the menu was still waiting for a key after Esc, so neither key ended it.
  EXPECT_TRUE(RunsOut(MainMenu));
  EXPECT_FALSE(Session().key.QuitRequested);
}

TEST_F(WorkbenchTest, ASecondSessionInTheProcessStartsAsTheFirstDid) {
  // The first session: a model typed into MODEL, the pace doubled on
  // STATUS, and STATUS the section it stops in.
  settings::Settings().pace = 100;
  Keys("\"m\" \"m\" \"r\" \"X := 1\" <Esc> <Home> \"s\" \"+\"");
  EXPECT_TRUE(RunsOut(MainMenu));
  // These four are preconditions: unless the first session really left its marks, finding them
  // gone after the restart would prove nothing.
  ASSERT_EQ(Text(Session().model.ModelText).substr(0, 6), "X := 1");
  ASSERT_TRUE(Session().model.Unsaved);
  ASSERT_EQ(settings::Settings().pace, 200);
  ASSERT_EQ(Session().sections.CurrentSection, StatusSection);

  StartNewSession();
  // A default-built record serves as the reference, so the expected start values follow the type's
  // own defaults and are not repeated here.
  const SessionRecord first;
  EXPECT_EQ(Text(Session().model.ModelText), Text(first.model.ModelText));
  EXPECT_FALSE(Session().model.Unsaved);
  EXPECT_EQ(settings::Settings().pace, 0);  // as every case's session starts
  EXPECT_EQ(Session().sections.CurrentSection, first.sections.CurrentSection);
  EXPECT_EQ(Session().sections.OtherSection, first.sections.OtherSection);
  Keys("\"m\"");
  ShowTitleScreen();
  EXPECT_TRUE(MatchesFixture("title.png"));
  Keys("\"x\" \"F\" \"n\" shot menu.png \"f\" \"J\"");
  EXPECT_FALSE(RunsOut(MainMenu));
  EXPECT_TRUE(MatchesFixture("menu.png", true));
}

TEST_F(WorkbenchTest, TheHomeDirectoryIsCurrentAgainAfterTheModelSystem) {
  // Read before the menu runs. It comes without a closing slash, while HomeDirectory carries one,
  // hence the slash added in the last check.
  const std::string home = platform::CurrentDirectory();
  ASSERT_TRUE(platform::MakeDirectory("MODELLER"));
  Keys("\"m\" <Esc> \"j\" \"f\" \"j\"");
  EXPECT_FALSE(RunsOut(MainMenu));
  EXPECT_EQ(platform::CurrentDirectory(), home);
  EXPECT_EQ(Session().startup.HomeDirectory, home + "/");
}

TEST_F(WorkbenchTest, AnUnsavedModelIsKeptWhenTheWindowClosesAndTheNextStartSaysSo) {
  // Leftovers of an earlier run would make the checks for absent files fail or let stale ones
  // pass.
  platform::DeleteFile("VIMRAII.GEN");
  const std::string directory = LibraryDirectory();
  const lang::ModelFileNamesRecord files = lang::ModelFileNames(directory + RecoveryModelName);
  for (const std::string& file : {files.model, files.values, files.parameters}) platform::DeleteFile(file);

  // Nothing changed: nothing is written.
  SetText(Session().model.ModelText, "X := X + 1\r\n\x1a");
  // With Unsaved clear the call returns false although the text is not empty: the flag decides,
  // not the text.
  EXPECT_FALSE(KeepUnsavedModel());
  EXPECT_FALSE(platform::FileExists(files.model));

  Session().model.Unsaved = true;
  SetText(Session().model.ValuesText, "X := 1\r\n\x1a");
  Session().viewSettings.xName.Assign("T");
  EXPECT_TRUE(KeepUnsavedModel());
  std::string model, values;
  ASSERT_TRUE(platform::ReadFileBytes(files.model, model));
  ASSERT_TRUE(platform::ReadFileBytes(files.values, values));
  // The \x1a that ends the text in memory is not written to the file.
  EXPECT_EQ(model, "X := X + 1\r\n");
  EXPECT_EQ(values, "X := 1\r\n");
  // The axis name set above must come back from the parameters file, which shows that all three
  // files of the model are written.
  views::ViewSettingsRecord kept;
  ASSERT_TRUE(views::ReadViewSettings(files.parameters, kept));
  EXPECT_EQ(kept.xName.View(), "T");

  // The next start names it once.
  Keys("shot recovered.png <Space>");
  ShowRecoveryNotice();
  EXPECT_TRUE(MatchesFixture("recovered.png", true));
  EXPECT_FALSE(platform::FileExists("VIMRAII.GEN"));
  // With no keys queued, any wait would make RunsOut true; false shows that the second call
  // returns without asking for one.
  Keys("");
  EXPECT_FALSE(RunsOut(ShowRecoveryNotice));
}

// Gives "(none)" for a file that can't be read, so that a missing file and an empty one differ in
// the checks.
std::string Contents(const std::string& name) {
  std::string bytes;
  return platform::ReadFileBytes(name, bytes) ? bytes : "(none)";
}

// A fresh start for the recoveries: none kept, no notice, the library of
// the settings.
void ForgetRecoveries() {
  // The names are joined without a separator, so each directory must end in one. The loop covers
  // GENDANNET, GENDANNE2 and GENDANNE3; a case that makes a higher number has to delete it itself.
  for (const std::string& directory :
       {LibraryDirectory(), Session().startup.HomeDirectory, platform::UserDataDirectory()}) {
    platform::DeleteFile(directory + "VIMRAII.GEN");
    for (int n = 1; n <= 3; ++n) {
      const std::string name = n == 1 ? "GENDANNET" : "GENDANNE" + std::to_string(n);
      const lang::ModelFileNamesRecord files = lang::ModelFileNames(directory + name);
      for (const std::string& file : {files.model, files.values, files.parameters}) platform::DeleteFile(file);
    }
  }
}

// Changes the session only; the file comes from the KeepUnsavedModel call that follows. The text
// must bring its own closing \x1a.
void KeepModel(std::string_view model) {
  SetText(Session().model.ModelText, model);
  Session().model.Unsaved = true;
}

TEST_F(WorkbenchTest, ARecoveryNeverReplacesAnOlderOne) {
  ForgetRecoveries();
  KeepModel("X := 1\r\n\x1a");
  ASSERT_TRUE(KeepUnsavedModel());
  // A second close, or a second workbench, before anybody looked.
  KeepModel("X := 2\r\n\x1a");
  ASSERT_TRUE(KeepUnsavedModel());
  const std::string library = LibraryDirectory();
  EXPECT_EQ(Contents(library + "GENDANNET.mod"), "X := 1\r\n");
  EXPECT_EQ(Contents(library + "GENDANNE2.mod"), "X := 2\r\n");
  // One line for each recovery, oldest first, with the full path but no extension.
  EXPECT_EQ(Contents("VIMRAII.GEN"), library + "GENDANNET\r\n" + library + "GENDANNE2\r\n");

  // A full disk: the newer one is not kept, and the older stays whole.
  KeepModel("X := 3\r\n\x1a");
  // A hook that returns false makes the writing of the file set fail. It must be taken out again,
  // or the later KeepUnsavedModel in this case would fail too.
  platform::SetFileSetStepHook([](int) { return false; });
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(KeepUnsavedModel());
  const std::string said = ::testing::internal::GetCapturedStderr();
  platform::SetFileSetStepHook(nullptr);
  EXPECT_EQ(said, "Vimra II: den ikke gemte model kunne ikke skrives nogen steder og er tabt.\n");
  EXPECT_EQ(Contents(library + "GENDANNET.mod"), "X := 1\r\n");
  EXPECT_EQ(Contents(library + "GENDANNE2.mod"), "X := 2\r\n");
  EXPECT_EQ(Contents(library + "GENDANNE3.mod"), "(none)");

  // A link under a recovery's name is passed by, never written through.
  ASSERT_TRUE(platform::WriteFileBytes("offer.txt", "urørt"));
  // The link takes just the .vrd name, yet the model goes to GENDANNE4: one occupied file rules
  // out the whole number, even with GENDANNE3.mod free.
  std::filesystem::create_symlink(std::filesystem::absolute("offer.txt"), library + "GENDANNE3.vrd");
  KeepModel("X := 5\r\n\x1a");
  ASSERT_TRUE(KeepUnsavedModel());
  EXPECT_EQ(Contents("offer.txt"), "urørt");
  EXPECT_EQ(Contents(library + "GENDANNE4.mod"), "X := 5\r\n");
  // Removes the link itself, not the file it points to.
  std::filesystem::remove(library + "GENDANNE3.vrd");
  platform::DeleteFile(library + "GENDANNE4.mod");
  platform::DeleteFile(library + "GENDANNE4.vrd");
  platform::DeleteFile(library + "GENDANNE4.par");
  platform::DeleteFile("offer.txt");
  // Puts the notice back to the two recoveries that still exist, since GENDANNE4 has just been
  // deleted.
  ASSERT_TRUE(platform::WriteFileBytes("VIMRAII.GEN", library + "GENDANNET\r\n" + library + "GENDANNE2\r\n"));

  // The next start names both, one after the other: the second waits for
  // its key.
  Keys("<Space>");
  // One key for two notices: the first takes the space and the second runs out of keys, so its
  // text is what HelpLines still holds.
  EXPECT_TRUE(RunsOut(ShowRecoveryNotice));
  EXPECT_EQ(Session().help.HelpLines[3], " modelbiblioteket som GENDANNE2.");
  EXPECT_EQ(Contents("VIMRAII.GEN"), "(none)");
  ForgetRecoveries();
}

TEST_F(WorkbenchTest, ALibraryThatTakesNoRecoveryGivesWayToTheHomeDirectory) {
  ForgetRecoveries();
  // A plain file stands where the library directory should be, so nothing can be created below it.
  ASSERT_TRUE(platform::WriteFileBytes("ikke-en-mappe", "x"));
  settings::Settings().modelLibrary = "ikke-en-mappe";
  KeepModel("X := 4\r\n\x1a");
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(KeepUnsavedModel());
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "Vimra II: modellen er gemt som GENDANNET i " +
                      platform::Cp865ToUtf8(Session().startup.HomeDirectory) + "\n");
  EXPECT_EQ(Contents(Session().startup.HomeDirectory + "GENDANNET.mod"), "X := 4\r\n");
  // The next start says where.
  Keys("");
  // The result is not needed: the call is made for the text it leaves in HelpLines.
  RunsOut(ShowRecoveryNotice);
  EXPECT_EQ(Session().help.HelpLines[4], " som GENDANNET.");
  const std::string& start = Session().startup.HomeDirectory;
  // A path of up to 36 characters is expected whole, a longer one by its last 34: with 50
  // characters the comparison starts at index 16.
  const std::string home = start.size() > 36 ? start.substr(start.size() - 34) : start;
  EXPECT_TRUE(Session().help.HelpLines[3].ends_with(home)) << Session().help.HelpLines[3];
  platform::DeleteFile("ikke-en-mappe");
  ForgetRecoveries();
}

TEST_F(WorkbenchTest, AHomeWithDanishLettersInItsPathKeepsTheModelThere) {
  // The home of the user søren; only the model's own name is spelled out.
  const std::string home = Session().startup.HomeDirectory;
  // The same name in two encodings: ø is the bytes c3 b8 in UTF-8 for the host, and 9b in code
  // page 865 for the session's path.
  const std::filesystem::path hostHome = std::filesystem::u8path("s\xc3\xb8ren");
  // create_directory returns false for a directory that already exists, so a leftover would fail
  // the assertion.
  std::filesystem::remove_all(hostHome);
  ASSERT_TRUE(std::filesystem::create_directory(hostHome));
  Session().startup.HomeDirectory = home + "s\x9bren/";
  KeepModel("X := 5\r\n\x1a");
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(KeepUnsavedModel());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Contents(LibraryDirectory() + "GENDANNET.mod"), "X := 5\r\n");
  // Looks through the host's own file system, since a wrong spelling used for both writing and
  // reading would pass the check above. The test itself never creates MODELLER.
  EXPECT_TRUE(std::filesystem::is_regular_file(hostHome / "MODELLER" / "GENDANNET.mod"));
  Session().startup.HomeDirectory = home;
  std::filesystem::remove_all(hostHome);
}

TEST_F(WorkbenchTest, ASecondWorkbenchInTheSameHomeDirectoryIsRefused) {
  platform::DeleteFile("VIMRAII.LCK");
  // Remembered because LockWorkspace hooks itself into ExitProc; running the handler must delete
  // the lock and put this value back.
  const platform::ExitHandler before = platform::ExitProc;
  ASSERT_TRUE(LockWorkspace());
  EXPECT_EQ(Contents("VIMRAII.LCK"), std::to_string(getpid()) + "\n");
  // Another process there is told, and does not start.
  EXPECT_EXIT(
      {
        std::freopen("lock.txt", "w", stderr);
        std::_Exit(LockWorkspace() ? 0 : 7);
      },
      ::testing::ExitedWithCode(7), "");
  // The child process has its own number, so the lock names a different, living process. Its
  // stderr went to lock.txt, and exit code 7 stands for the refusal.
  EXPECT_EQ(Contents("lock.txt"), "Vimra II kører allerede i " + platform::Cp865ToUtf8(platform::CurrentDirectory()) +
                                      " (proces " + std::to_string(getpid()) + ").\n");
  // The end of the program gives the folder free.
  platform::ExitProc();
  EXPECT_EQ(platform::ExitProc, before);
  EXPECT_EQ(Contents("VIMRAII.LCK"), "(none)");

  // The lock of a workbench that died is taken over.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  // Waiting also reaps the child; until then its process number would still exist and the lock
  // would not look abandoned.
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  ASSERT_TRUE(platform::WriteFileBytes("VIMRAII.LCK", std::to_string(gone) + "\n"));
  EXPECT_TRUE(LockWorkspace());
  EXPECT_EQ(Contents("VIMRAII.LCK"), std::to_string(getpid()) + "\n");
  // Releases the lock taken over here, so that later cases find the folder free and the old
  // handler in place.
  platform::ExitProc();
  platform::DeleteFile("lock.txt");
}

// Memory that runs out outside the arena ends the program as the fatal stop
// does, and the unsaved model is kept first as when the window closes.
TEST_F(WorkbenchTest, MemoryThatRunsOutKeepsTheUnsavedModelAndSaysSo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer ends a failed allocation itself";
#else
  // The names are worked out in the parent, because the session changes made in the child below
  // are lost with it; only the files carry the result back.
  const lang::ModelFileNamesRecord files = lang::ModelFileNames(LibraryDirectory() + RecoveryModelName);
  for (const std::string& file : {files.model, files.values, files.parameters}) platform::DeleteFile(file);
  platform::DeleteFile("oom.txt");
  // The handler must be installed before the huge request, and the model set before that. The
  // result goes to a static volatile pointer so that the compiler can't drop the allocation.
  EXPECT_EXIT(
      {
        std::freopen("oom.txt", "w", stdout);
        SetText(Session().model.ModelText, "X := X + 2\r\n\x1a");
        Session().model.Unsaved = true;
        InstallRecovery();
        // More than any machine has: the request fails at once.
        static void* volatile wasted = ::operator new(std::size_t{1} << 60);
        (void)wasted;
      },
      ::testing::ExitedWithCode(0), "");
  std::string said, model;
  ASSERT_TRUE(platform::ReadFileBytes("oom.txt", said));
  // The stop exits with code 0, so this text, caught from stdout, is what tells it from an
  // ordinary end.
  EXPECT_EQ(said, "Programmet er stoppet.\n\xc3\x85rsag : For lidt lager.\n");
  ASSERT_TRUE(platform::ReadFileBytes(files.model, model));
  EXPECT_EQ(model, "X := X + 2\r\n");
  platform::DeleteFile("VIMRAII.GEN");
#endif
}

}  // namespace
}  // namespace vimra::workbench
