#include "workbench/demonstration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "workbench/session.h"
#include "workbench_fixture.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"

namespace vimra::workbench {
namespace {

namespace fs = std::filesystem;

class DemonstrationTest : public testing::WorkbenchTest {
 protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    const fs::path data = fs::path(VIMRA_FIXTURES) / ".." / "data";
    for (const auto& entry : fs::directory_iterator(data / "demo"))
      fs::copy_file(entry.path(), entry.path().filename(), fs::copy_options::overwrite_existing);
    fs::copy_file(data / "demo.hlp", "demo.hlp", fs::copy_options::overwrite_existing);
  }
  // The other cases share the directory, and their DISK window lists what
  // lies there.
  void TearDown() override {
    for (const auto& entry : fs::directory_iterator(fs::path(VIMRA_FIXTURES) / ".." / "data" / "demo"))
      fs::remove(entry.path().filename());
    fs::remove("demo.hlp");
  }
};

TEST_F(DemonstrationTest, EscapeAtTheIntroductionGoesBackAtOnce) {
  Keys("<Esc>");
  EXPECT_FALSE(RunsOut(Demonstration));
  EXPECT_FALSE(HasModel());
}

TEST_F(DemonstrationTest, AChosenModelIsShownInEverySectionWithItsExplanation) {
  // Space past the introduction, F6: VEJTID2; then an explanation after
  // each of the six sections.
  Keys("<Space> <F6> <Space> <Space> <Space> <Space> shot demonstration-status.png <Space> <Space>");
  EXPECT_FALSE(RunsOut(Demonstration));
  EXPECT_EQ(Session().model.ModelName, "VEJTID2");
  EXPECT_EQ(Session().sections.CurrentSection, DiskSection);
  EXPECT_FALSE(Session().model.Unsaved);
  EXPECT_TRUE(Session().model.Compiled);
  EXPECT_NE(TextView(Session().model.ModelText).find("INTERPOLATE"), std::string_view::npos);
  EXPECT_TRUE(MatchesFixture("demonstration-status.png", true));
}

TEST_F(DemonstrationTest, EscapeAtAnExplanationEndsItAndAMissingModelIsAskedForAgain) {
  fs::remove("ROV-BYT.DMO");
  fs::remove("ROV-BYT.DVR");
  // F2's files are gone: message 8, a key, the menu again; F1 then loads,
  // and ESC at the first explanation ends the demonstration.
  Keys("<Space> <F2> <Space> <F1> <Esc>");
  EXPECT_FALSE(RunsOut(Demonstration));
  EXPECT_EQ(Session().model.ModelName, "HENFALD");
  EXPECT_EQ(Session().sections.CurrentSection, ModelSection);
}

}  // namespace
}  // namespace vimra::workbench
