#include "workbench/main_menu.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vimra::workbench
