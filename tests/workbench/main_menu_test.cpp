#include "workbench/main_menu.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <new>
#include <string>

#include "platform/dos.h"
#include "workbench/model_files.h"
#include "workbench/recovery.h"
#include "workbench/view_settings.h"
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
  Keys("\"x\" \"F\" \"n\" shot menu.png \"f\" \"J\"");
  EXPECT_FALSE(RunsOut(MainMenu));
  EXPECT_TRUE(MatchesFixture("menu.png", true));
  QuitRequested = false;
  Keys("\"f\" <Esc>");
  EXPECT_TRUE(RunsOut(MainMenu));
  EXPECT_FALSE(QuitRequested);
}

TEST_F(WorkbenchTest, TheHomeDirectoryIsCurrentAgainAfterTheModelSystem) {
  const std::string home = platform::CurrentDirectory();
  ASSERT_TRUE(platform::MakeDirectory("MODELLER"));
  Keys("\"m\" <Esc> \"j\" \"f\" \"j\"");
  EXPECT_FALSE(RunsOut(MainMenu));
  EXPECT_EQ(platform::CurrentDirectory(), home);
  EXPECT_EQ(HomeDirectory, home + "/");
}

TEST_F(WorkbenchTest, AnUnsavedModelIsKeptWhenTheWindowClosesAndTheNextStartSaysSo) {
  platform::DeleteFile("VIMRAII.GEN");
  const std::string directory = LibraryDirectory();
  const ModelFileNamesRecord files = ModelFileNames(directory + RecoveryModelName);
  for (const std::string& file : {files.model, files.values, files.parameters}) platform::DeleteFile(file);

  // Nothing changed: nothing is written.
  SetText(ModelText, "X := X + 1\r\n\x1a");
  EXPECT_FALSE(KeepUnsavedModel());
  EXPECT_FALSE(platform::FileExists(files.model));

  Unsaved = true;
  SetText(ValuesText, "X := 1\r\n\x1a");
  ViewSettings.xName.Assign("T");
  EXPECT_TRUE(KeepUnsavedModel());
  std::string model, values;
  ASSERT_TRUE(platform::ReadFileBytes(files.model, model));
  ASSERT_TRUE(platform::ReadFileBytes(files.values, values));
  EXPECT_EQ(model, "X := X + 1\r\n");
  EXPECT_EQ(values, "X := 1\r\n");
  ViewSettingsRecord kept;
  ASSERT_TRUE(ReadViewSettings(files.parameters, kept));
  EXPECT_EQ(kept.xName.View(), "T");

  // The next start names it once.
  Keys("shot recovered.png <Space>");
  ShowRecoveryNotice();
  EXPECT_TRUE(MatchesFixture("recovered.png", true));
  EXPECT_FALSE(platform::FileExists("VIMRAII.GEN"));
  Keys("");
  EXPECT_FALSE(RunsOut(ShowRecoveryNotice));
}

// Memory that runs out outside the arena ends the program as the fatal stop
// does, and the unsaved model is kept first as when the window closes.
TEST_F(WorkbenchTest, MemoryThatRunsOutKeepsTheUnsavedModelAndSaysSo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer ends a failed allocation itself";
#else
  const ModelFileNamesRecord files = ModelFileNames(LibraryDirectory() + RecoveryModelName);
  for (const std::string& file : {files.model, files.values, files.parameters}) platform::DeleteFile(file);
  platform::DeleteFile("oom.txt");
  EXPECT_EXIT(
      {
        std::freopen("oom.txt", "w", stdout);
        SetText(ModelText, "X := X + 2\r\n\x1a");
        Unsaved = true;
        InstallRecovery();
        // More than any machine has: the request fails at once.
        static void* volatile wasted = ::operator new(std::size_t{1} << 60);
        (void)wasted;
      },
      ::testing::ExitedWithCode(0), "");
  std::string said, model;
  ASSERT_TRUE(platform::ReadFileBytes("oom.txt", said));
  EXPECT_EQ(said, "Programmet er stoppet.\n\xc3\x85rsag : For lidt lager.\n");
  ASSERT_TRUE(platform::ReadFileBytes(files.model, model));
  EXPECT_EQ(model, "X := X + 2\r\n");
#endif
}

}  // namespace
}  // namespace vimra::workbench
