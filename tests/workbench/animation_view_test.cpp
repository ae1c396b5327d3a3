#include "workbench/animation_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/step_driver.h"
#include "graphics/bgi/graphics.h"
#include "graphics/png.h"
#include "screen/screen_state.h"
#include "screen/windows.h"
#include "settings/settings_file.h"
#include "workbench/graph_view.h"
#include "workbench/library_view.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"
#include "workbench/session.h"
#include "workbench_fixture.h"

namespace vimra::workbench {
namespace {

namespace fs = std::filesystem;

// The spring of the example models with its animation, loaded from a
// library of the case's own; GRAF in window 1, DISK in window 2.
class Animation : public testing::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    const fs::path models = fs::path(VIMRA_FIXTURES) / ".." / "data" / "models";
    for (const char* file : {"fjeder.mod", "fjeder.vrd", "fjeder.par", "fjeder.ani"}) fs::copy_file(models / file, file);
    Session().input.workString = "FJEDER";
    ModelFileAction(FileAction::LoadQuietly);
    ASSERT_EQ(Session().model.ModelName, "FJEDER");
    ASSERT_FALSE(Session().model.AnimationText.empty());
  }

  static bool Graph(std::string_view keys) { return Section(GraphSection, keys); }
};

TEST_F(Animation, TheSpringMovesBesideItsGraph) {
  settings::Settings().pace = 100;
  EXPECT_TRUE(Graph("<Ctrl-A> <F1> wait 0.4 shot spring-1.png wait 0.5 shot spring-2.png wait 0.4 <F12> wait 0.3 shot zoom.png <F12> wait 10 shot end.png"));
  std::printf("step %d section %d shown %d cwd %s\n", TheRun().stepNumber, Session().sections.CurrentSection, Session().animationView.shown, fs::current_path().c_str());
}

}  // namespace
}  // namespace vimra::workbench
