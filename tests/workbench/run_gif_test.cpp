// Ctrl-G in GRAF: the run's animation as NAME.GIF beside the model.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/bgi/graphics.h"
#include "graphics/gif.h"
#include "platform/real6.h"
#include "screen/windows.h"
#include "settings/settings_file.h"
#include "views/animated_run.h"
#include "workbench/graph_view.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"
#include "workbench/model_system.h"
#include "workbench/run_gif.h"
#include "workbench/session.h"
#include "workbench_fixture.h"

namespace vimra::workbench {
namespace {

using platform::Real6;
using testing::EditorText;
using testing::WorkbenchTest;

Real6 R(double value) { return Real6::FromDouble(value); }

TEST(RunGifTiming, AFrameIsAFilmsFrameAtThePaceAndARunHasAtMostFiveHundred) {
  struct Case {
    long steps, pace, every, delay;
  } cases[] = {
      {500, 100, 4, 4},        // 25 frames a second
      {500, 0, 1, 2},          // unpaced: every step, as fast as browsers show
      {100000, 100, 200, 200}, // a long run: fewer frames, each standing longer
      {10, 10, 1, 10},         // a slow pace: each step a frame
      {0, 100, 4, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GifFrameSteps(c.steps, c.pace), c.every) << c.steps << " at " << c.pace;
    EXPECT_EQ(views::FrameDelay(c.every, c.pace), c.delay) << c.steps << " at " << c.pace;
    EXPECT_LE(c.steps / c.every, MostGifFrames);
  }
}

class RunGif : public WorkbenchTest {
 protected:
  // The damped spring as the examples have it, for ten seconds, with a ball
  // at its end.
  static void Spring(std::string_view animation) {
    SetModel("M := 0.5\nK := 20\nB := 0.4\nX := 0.1\nV := 0\nT := 0\nDT := 0.02",
             "X, V := RK4(V, -(K * X + B * V) / M, T)\nT := T + DT");
    Session().model.AnimationText = std::string(animation);
    Session().model.ModelName = "FJEDER";
    ResetViewSettings();
    Session().viewSettings.xName.Assign("T");
    Session().viewSettings.xMin = R(0);
    Session().viewSettings.xMax = R(10);
    Session().viewSettings.yNames[0].Assign("X");
    Session().viewSettings.yMin[0] = R(-0.12);
    Session().viewSettings.yMax[0] = R(0.12);
    settings::Settings().pace = 100;
  }

  static void SetModel(const std::string& values, std::string_view model) {
    SetText(Session().model.ValuesText, EditorText(values));
    SetText(Session().model.ModelText, EditorText(model));
    Session().model.Compiled = false;
  }

  static bool Play(std::string_view keys) {
    EnterModelSystem(SystemPurpose::Demonstration);
    Keys(keys);
    return RunsOut([] { ModelSystemLoop(false); });
  }

};

constexpr std::string_view Ball = "VINDUE [-0.4 .. 0.4], [-0.8 .. 0.05]\r\nKUGLE 0, -0.5 - 2 * X, 0.05, GUL\r\n";

// The column of the ball: yellow pixels in the middle of the screen.
int BallTop(const platform::GifPicture& gif, const platform::GifFrame& frame) {
  for (int y = 0; y < gif.height; ++y) {
    const std::uint8_t index = frame.pixels[static_cast<std::size_t>(y) * gif.width + gif.width / 2];
    const platform::bgi::Rgb c = gif.palette[index];
    if (c.r == 0xFF && c.g == 0xFF && c.b == 0x55) return y;
  }
  return -1;
}

TEST_F(RunGif, CtrlGBeforeAnyRunWritesItAsFarAsF1DrawsAndGivesThePictureBack) {
  Spring(Ball);
  ASSERT_TRUE(Play("\"g\" shot before.png <Ctrl-G> shot run-gif.png"));
  ASSERT_TRUE(std::filesystem::exists("FJEDER.GIF"));
  platform::GifPicture gif;
  ASSERT_TRUE(platform::ReadGif("FJEDER.GIF", gif));
  EXPECT_EQ(gif.width, 640);
  EXPECT_EQ(gif.height, 480);
  EXPECT_TRUE(gif.loops);
  // As far as T stays on the axis, 500 steps: a frame every fourth step
  // at 100 steps a second, shown 4 hundredths each.
  ASSERT_EQ(gif.frames.size(), 1U + 125U);
  for (const platform::GifFrame& frame : gif.frames) EXPECT_EQ(frame.delay, 4);
  // The ball goes up and down with X, and the damping brings it to rest.
  std::vector<int> tops;
  for (const platform::GifFrame& frame : gif.frames) tops.push_back(BallTop(gif, frame));
  EXPECT_NE(tops[0], tops[5]);
  EXPECT_GE(tops[0], 0);
  EXPECT_NEAR(tops.back(), tops[tops.size() - 2], 1);
  // The graph stands as it stood, with the strip's note under it.
  int width = 0, height = 0, w2 = 0, h2 = 0;
  std::vector<std::uint8_t> before, after;
  ASSERT_TRUE(platform::ReadPng("before.png", width, height, before));
  ASSERT_TRUE(platform::ReadPng("run-gif.png", w2, h2, after));
  const std::size_t strip = static_cast<std::size_t>(screen::Screen().windowTable[3].outerY) * width * 3;
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(strip), after.begin()));
  EXPECT_TRUE(MatchesFixture("run-gif.png", true));
}

TEST_F(RunGif, AStoppedDrawingGivesTheGifItsSteps) {
  Spring(Ball);
  ASSERT_TRUE(Play("\"g\" <F1> wait 0.5 <Space> <Ctrl-G>"));
  const long steps = TheRun().stepNumber - 1;
  ASSERT_GT(steps, 10);
  ASSERT_LT(steps, 400);
  platform::GifPicture gif;
  ASSERT_TRUE(platform::ReadGif("FJEDER.GIF", gif));
  EXPECT_EQ(static_cast<long>(gif.frames.size()), 1 + steps / 4 + (steps % 4 != 0));
  EXPECT_FALSE(Session().graph.canResume);
}

TEST_F(RunGif, WithoutAnAnimationOrWithErrorsNothingIsWrittenAndAFailedWriteLosesNothing) {
  for (std::string_view animation : {std::string_view(), std::string_view("KUGLE Y, 0, 1\r\n")}) {
    Spring(animation);
    ASSERT_TRUE(Play("\"g\" <Ctrl-G>"));
    EXPECT_FALSE(std::filesystem::exists("FJEDER.GIF")) << animation;
  }
  // A folder where the file would go: the model stays as it was, unsaved.
  Spring(Ball);
  Session().model.Unsaved = true;
  std::filesystem::create_directory("FJEDER.GIF");
  const std::string values = Text(Session().model.ValuesText);
  ASSERT_TRUE(Play("\"g\" <Ctrl-G> shot failed.png"));
  EXPECT_TRUE(std::filesystem::is_directory("FJEDER.GIF"));
  EXPECT_TRUE(Session().model.Unsaved);
  EXPECT_EQ(Text(Session().model.ValuesText), values);
  EXPECT_EQ(Session().model.AnimationText, Ball);
  std::filesystem::remove("FJEDER.GIF");
  // No temporary file is left beside it.
  for (const auto& entry : std::filesystem::directory_iterator("."))
    EXPECT_EQ(entry.path().filename().string().find(".FJEDER.GIF"), std::string::npos) << entry.path();
}

TEST_F(RunGif, AFaultInAFrameSaysSoAndTheGifEndsBeforeIt) {
  Spring("PUNKT 1 / (N - 10), 0\r\n");
  SetModel("N := 0\nT := 0\nDT := 0.02", "N := N + 1\nT := T + DT");
  ASSERT_TRUE(Play("\"g\" <Ctrl-G> shot fault.png"));
  platform::GifPicture gif;
  ASSERT_TRUE(platform::ReadGif("FJEDER.GIF", gif));
  // The frames of VÆRDIER and steps 1 to 9: VÆRDIER's, the fourth and the eighth.
  EXPECT_EQ(gif.frames.size(), 3U);
  EXPECT_TRUE(Session().help.HelpShown);
}

}  // namespace
}  // namespace vimra::workbench
