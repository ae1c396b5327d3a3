// Exploring a model in GRAF: the adjust panel (F9), the legend of the kept
// runs (Ctrl-F9), the value cursor (F11) and the animation as a GIF (Ctrl-G).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model_run.h"
#include "graphics/bgi/graphics.h"
#include "graphics/gif.h"
#include "graphics/png.h"
#include "platform/real6.h"
#include "screen/windows.h"
#include "settings/settings_file.h"
#include "workbench/adjust_panel.h"
#include "workbench/adjusted_constants.h"
#include "workbench/graph_view.h"
#include "workbench/kept_runs.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"
#include "workbench/model_system.h"
#include "views/animated_run.h"
#include "workbench/run_gif.h"
#include "workbench/run_legend.h"
#include "workbench/session.h"
#include "workbench/value_cursor.h"
#include "workbench_fixture.h"

namespace vimra::workbench {
namespace {

using platform::Real6;
using testing::EditorText;
using testing::WorkbenchTest;

Real6 R(double value) { return Real6::FromDouble(value); }

TEST(AdjustSeries, ValuesStepAlongOneTwoFiveAndBetweenThemToTheNextInThatDirection) {
  struct Case {
    double value;
    int steps;
    double expected;
  } cases[] = {
      {0.02, 1, 0.05},  {0.02, -1, 0.01}, {0.05, 1, 0.1},   {1, -1, 0.5},    {20, 1, 50},
      {20, 10, 5e4},    {20, -10, 0.01},  {3, 1, 5},        {3, -1, 2},      {0.3, -2, 0.1},
      {-2, 1, -1},      {-2, -1, -5},     {0, 1, 1},        {0, -1, -1},     {0, 10, 1e3},
      {9.9999999, 1, 10}, {0.1, 0, 0.1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SeriesStep(R(c.value), c.steps), R(c.expected)) << c.value << " by " << c.steps;
}

TEST(RunLegend, EachRunIsNamedByWhatDiffersFromTheOthers) {
  const auto run = [](std::vector<std::pair<std::string, double>> constants, std::string method) {
    RunSettings settings;
    for (const auto& [name, value] : constants) settings.constants.push_back({name, R(value)});
    settings.method = std::move(method);
    return settings;
  };
  struct Case {
    std::vector<RunSettings> runs;
    std::vector<std::string> lines;
  } cases[] = {
      {{run({{"K", 10}, {"DT", 0.02}}, "RK4"), run({{"K", 20}, {"DT", 0.02}}, "RK4")}, {"K = 10", "K = 20"}},
      {{run({{"DT", 0.02}}, "RK4"), run({{"DT", 0.01}}, "RK4")}, {"DT = 0,02", "DT = 0,01"}},
      {{run({{"K", 1}}, "RK4"), run({{"K", 1}}, "EULER")}, {"RK4", "EULER"}},
      {{run({{"K", 1}, {"B", 2}}, "RK4"), run({{"K", 3}, {"B", 2}}, "RK2")}, {"K = 1, RK4", "K = 3, RK2"}},
      {{run({{"K", 1}}, "RK4"), run({{"K", 1}}, "RK4")}, {"K\x9brsel 1", "K\x9brsel 2"}},
      {{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(RunLegendLines(c.runs), c.lines);
}

TEST(ValueCursor, MovesStayWithinTheRun) {
  EXPECT_EQ(MoveCursor(5, -10, 20), 0u);
  EXPECT_EQ(MoveCursor(15, 10, 20), 19u);
  EXPECT_EQ(MoveCursor(15, -1, 20), 14u);
  EXPECT_EQ(MoveCursor(0, 1, 0), 0u);
}

class Explore : public WorkbenchTest {
 protected:
  // A damped mass on a spring, for ten seconds, its X and V drawn.
  static void Oscillator(std::string_view extra = "") {
    SetModel("M := 0.5\nK := 20\nB := 0.4\nX := 0.1\nV := 0\nT := 0 [0 .. 10]\nDT := 0.02" + std::string(extra),
             "X, V := RK4(V, -(K * X + B * V) / M, T)\nT := T + DT");
    ResetViewSettings();
    Session().viewSettings.xName.Assign("T");
    Session().viewSettings.xMin = R(0);
    Session().viewSettings.xMax = R(10);
    Session().viewSettings.yNames[0].Assign("X");
    Session().viewSettings.yMin[0] = R(-0.12);
    Session().viewSettings.yMax[0] = R(0.12);
    Session().viewSettings.yNames[1].Assign("V");
    Session().viewSettings.yMin[1] = R(-0.8);
    Session().viewSettings.yMax[1] = R(0.8);
  }

  static void SetModel(const std::string& values, std::string_view model) {
    SetText(workbench::Session().model.ValuesText, EditorText(values));
    SetText(workbench::Session().model.ModelText, EditorText(model));
    workbench::Session().model.Compiled = false;
  }

  // Keys for the model system from its first screen, until they run out.
  static bool Play(std::string_view keys) {
    EnterModelSystem(SystemPurpose::Demonstration);
    Keys(keys);
    return RunsOut([] { ModelSystemLoop(false); });
  }

  static Real6 Constant(std::string_view name) { return *engine::ReadConstant(TheRun(), name); }
};

// GRAF over the whole width, the spring drawn, then the panel: K chosen
// with Ins and stepped from 20 to 50, the run with 20 its ghost.
constexpr std::string_view Adjusted = "\"g\" <F12> <F1> wait 0.01 <F9> <Ins> \"K\" <Enter> <Right>";

TEST_F(Explore, APanelChangeRedrawsTheRunOverTheGhostOfTheOneBefore) {
  Oscillator();
  EXPECT_TRUE(Play(std::string(Adjusted) + " shot explore-adjust.png"));
  EXPECT_TRUE(MatchesFixture("explore-adjust.png", true));
  EXPECT_EQ(Constant("K"), R(50));
  ASSERT_EQ(Session().keptRuns.runs.size(), 2u);
  EXPECT_TRUE(Session().keptRuns.runs[0].ghost);
  EXPECT_FALSE(Session().keptRuns.runs[1].ghost);
  // The new run went as far as the one before.
  EXPECT_EQ(Session().keptRuns.runs[0].points.size(), Session().keptRuns.runs[1].points.size());
  EXPECT_EQ(Session().adjustChoice.constants, std::vector<std::string>{"K"});

  // The runs and the choice belong to the session: a new one has neither.
  StartNewSession();
  EXPECT_TRUE(Session().keptRuns.runs.empty());
  EXPECT_FALSE(Session().keptRuns.legendShown);
  EXPECT_TRUE(Session().adjustChoice.constants.empty());
}

TEST_F(Explore, EscAsksWhetherToKeepAndJWritesTheValuesIntoTheValueSet) {
  Oscillator();
  EXPECT_TRUE(Play(std::string(Adjusted) + " <Up> <Up> <Left> <Esc> shot explore-question.png \"j\""));
  EXPECT_TRUE(MatchesFixture("explore-question.png", true));
  EXPECT_EQ(Text(Session().model.ValuesText),
            EditorText("M := 0.5\nK := 50\nB := 0.4\nX := 0.1\nV := 0\nT := 0 [0 .. 10]\nDT := 0.01")
                .substr(0, Text(Session().model.ValuesText).size()));
  EXPECT_TRUE(Session().model.Unsaved);
}

TEST_F(Explore, NGivesTheRunItsOldValuesAndThePictureItsOldRun) {
  Oscillator();
  const std::string before = Text(Session().model.ValuesText);
  EXPECT_TRUE(Play(std::string(Adjusted) + " <Up> <Right> <Esc> \"n\""));
  EXPECT_EQ(Constant("K"), R(20));
  EXPECT_EQ(Constant("DT"), R(0.02));
  EXPECT_EQ(Text(Session().model.ValuesText), before);
  EXPECT_FALSE(Session().model.Unsaved);
  ASSERT_EQ(Session().keptRuns.runs.size(), 1u);
  EXPECT_FALSE(Session().keptRuns.runs[0].ghost);
}

TEST_F(Explore, TheMethodRowStepsThroughTheMethodsAndOverridesTheModelsOwn) {
  Oscillator();
  EXPECT_TRUE(Play("\"g\" <F1> wait 0.01 <F9> <Down> <Right>"));
  EXPECT_EQ(TheRun().methodOverride, lang::MethodEuler);
  EXPECT_EQ(Session().keptRuns.runs.back().settings.method, "EULER");
}

TEST_F(Explore, ATypedValueEndsWithEnterAndANonNumberLeavesTheOldValue) {
  Oscillator();
  EXPECT_TRUE(Play("\"g\" <F1> wait 0.01 <F9> \"0,05\" <Enter> \"1x\" <Enter>"));
  EXPECT_EQ(Constant("DT"), R(0.05));
}

TEST_F(Explore, AValueThatMakesTheRunFailShowsItsErrorAndKeepsTheOldValueAndTheGhost) {
  Oscillator("\nA := 1");
  SetModel("M := 0.5\nK := 20\nB := 0.4\nX := 0.1\nV := 0\nT := 0 [0 .. 10]\nDT := 0.02\nA := 1",
           "X, V := RK4(V, -(K * X + B * V) / M, T)\nW := 1 / (A - 2)\nT := T + DT");
  EXPECT_TRUE(Play("\"g\" <F12> <F1> wait 0.01 <F9> <Ins> \"K\" <Enter> <Right> <Ins> \"A\" <Enter> <Right> shot "
                   "explore-failing.png"));
  EXPECT_TRUE(MatchesFixture("explore-failing.png", true));
  EXPECT_EQ(Constant("A"), R(1));
  ASSERT_EQ(Session().keptRuns.runs.size(), 2u);
  EXPECT_TRUE(Session().keptRuns.runs[0].ghost);
}

TEST_F(Explore, CtrlF9ShowsTheLegendOfTheKeptRunsEachInItsDash) {
  Oscillator();
  EXPECT_TRUE(Play("\"g\" <F12> <F1> wait 0.01 <F9> <Left> <Esc> \"j\" <Ctrl-F9> shot explore-legend.png"));
  EXPECT_TRUE(MatchesFixture("explore-legend.png", true));
  EXPECT_TRUE(Session().keptRuns.legendShown);
}

TEST_F(Explore, F11ShowsTheCursorAtTheLastStepAndTheArrowsMoveIt) {
  Oscillator();
  EXPECT_TRUE(Play("\"g\" <F12> <F1> wait 0.01 <F11> <Ctrl-Left> <Ctrl-Left> <Left> shot explore-cursor.png"));
  EXPECT_TRUE(MatchesFixture("explore-cursor.png", true));
}

TEST_F(Explore, F7ForgetsTheKeptRuns) {
  Oscillator();
  EXPECT_TRUE(Play("\"g\" <F1> wait 0.01 <F1> wait 0.01"));
  EXPECT_EQ(Session().keptRuns.runs.size(), 2u) << "a second F1 draws over the first run";
  EXPECT_TRUE(Play("\"g\" <F1> wait 0.01 <F1> wait 0.01 <F7>"));
  EXPECT_TRUE(Session().keptRuns.runs.empty() || Session().keptRuns.runs.back().points.empty());
}

}  // namespace
}  // namespace vimra::workbench

namespace vimra::workbench {
namespace {

TEST_F(Explore, TheGraphHelpNamesTheNewKeys) {
  Oscillator();
  EXPECT_TRUE(Play("\"g\" <Alt-F8> shot explore-help.png"));
  EXPECT_TRUE(MatchesFixture("explore-help.png", true));
}

}  // namespace
}  // namespace vimra::workbench

namespace vimra::workbench {
namespace {

TEST(Ghosts, ABrightColourDimsToItsDarkTwinAndEveryOtherToDarkGrey) {
  settings::SetDefaultSettings();
  const int colours[] = {9, 14, 15, 1, 2, 7, 8};
  const int dimmed[] = {1, 6, 7, 8, 8, 8, 8};
  for (std::size_t i = 0; i < std::size(colours); ++i) EXPECT_EQ(DimColour(colours[i]), dimmed[i]) << colours[i];
  // Dark grey on dark grey would be no curve at all.
  settings::BackgroundColour() = 8;
  EXPECT_EQ(DimColour(2), 7);
  // On the light theme's white a ghost is paler: the bright twin, or light grey.
  settings::UseLightTheme();
  const int onWhite[] = {1, 4, 6, 8, 0, 9};
  const int paler[] = {9, 12, 14, 7, 7, 7};
  for (std::size_t i = 0; i < std::size(onWhite); ++i) EXPECT_EQ(DimColour(onWhite[i]), paler[i]) << onWhite[i];
  settings::SetDefaultSettings();
}

TEST_F(Explore, F9WithoutAnAbscissaSaysSoAsF1Does) {
  Oscillator();
  Session().viewSettings.xName.Assign("");
  EXPECT_TRUE(Play("\"g\" <F9> <Right>"));
  EXPECT_TRUE(Session().keptRuns.runs.empty());
  EXPECT_EQ(Constant("DT"), R(0.02));
}

}  // namespace
}  // namespace vimra::workbench

namespace vimra::workbench {
namespace {

// Ctrl-G: the run's animation as NAME.GIF beside the model.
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

// The spring of Oscillator with its ball, saved as FJEDER, at 100 steps a
// second, and no GIF of an earlier case.
constexpr std::string_view Ball = "VINDUE [-0.4 .. 0.4], [-0.8 .. 0.05]\r\nKUGLE 0, -0.5 - 2 * X, 0.05, GUL\r\n";

void AnimatedSpring(std::string_view animation) {
  SetText(Session().model.Animation, std::string(animation) + "\x1a");
  Session().model.ModelName = "FJEDER";
  settings::Settings().pace = 100;
  std::filesystem::remove("FJEDER.GIF");
}

// The column of the ball: yellow pixels in the middle of the screen.
int BallTop(const platform::GifPicture& gif, const platform::GifFrame& frame) {
  for (int y = 0; y < gif.height; ++y) {
    const std::uint8_t index = frame.pixels[static_cast<std::size_t>(y) * gif.width + gif.width / 2];
    const platform::bgi::Rgb c = gif.palette[index];
    if (c.r == 0xFF && c.g == 0xFF && c.b == 0x55) return y;
  }
  return -1;
}

TEST_F(Explore, CtrlGBeforeAnyRunWritesItAsFarAsF1DrawsAndGivesThePictureBack) {
  Oscillator();
  AnimatedSpring(Ball);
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

TEST_F(Explore, CtrlGAStoppedDrawingGivesTheGifItsSteps) {
  Oscillator();
  AnimatedSpring(Ball);
  ASSERT_TRUE(Play("\"g\" <F1> wait 0.5 <Space> <Ctrl-G>"));
  const long steps = TheRun().stepNumber - 1;
  ASSERT_GT(steps, 10);
  ASSERT_LT(steps, 400);
  platform::GifPicture gif;
  ASSERT_TRUE(platform::ReadGif("FJEDER.GIF", gif));
  EXPECT_EQ(static_cast<long>(gif.frames.size()), 1 + steps / 4 + (steps % 4 != 0));
  EXPECT_FALSE(Session().graph.canResume);
}

TEST_F(Explore, CtrlGWithoutAnAnimationOrWithErrorsNothingIsWrittenAndAFailedWriteLosesNothing) {
  for (std::string_view animation : {std::string_view(), std::string_view("KUGLE Y, 0, 1\r\n")}) {
    Oscillator();
    AnimatedSpring(animation);
    ASSERT_TRUE(Play("\"g\" <Ctrl-G>"));
    EXPECT_FALSE(std::filesystem::exists("FJEDER.GIF")) << animation;
  }
  // A folder where the file would go: the model stays as it was, unsaved.
  Oscillator();
  AnimatedSpring(Ball);
  Session().model.Unsaved = true;
  std::filesystem::create_directory("FJEDER.GIF");
  const std::string values = Text(Session().model.ValuesText);
  ASSERT_TRUE(Play("\"g\" <Ctrl-G> shot failed.png"));
  EXPECT_TRUE(std::filesystem::is_directory("FJEDER.GIF"));
  EXPECT_TRUE(Session().model.Unsaved);
  EXPECT_EQ(Text(Session().model.ValuesText), values);
  EXPECT_EQ(PlainText(Session().model.Animation), Ball);
  std::filesystem::remove("FJEDER.GIF");
  // No temporary file is left beside it.
  for (const auto& entry : std::filesystem::directory_iterator("."))
    EXPECT_EQ(entry.path().filename().string().find(".FJEDER.GIF"), std::string::npos) << entry.path();
}

TEST_F(Explore, CtrlGAFaultInAFrameSaysSoAndTheGifEndsBeforeIt) {
  // Beyond the reals' range from T = 0.1 on, the fifth step.
  Oscillator();
  AnimatedSpring("PUNKT EXP(1000 * T), 0\r\n");
  ASSERT_TRUE(Play("\"g\" <Ctrl-G> shot fault.png"));
  platform::GifPicture gif;
  ASSERT_TRUE(platform::ReadGif("FJEDER.GIF", gif));
  // VÆRDIER's frame and the fourth step's.
  EXPECT_EQ(gif.frames.size(), 2U);
  EXPECT_TRUE(Session().help.HelpShown);
}

// The readable graphs and the light theme, switched on as the settings file
// would (after the session's start, so the windows get the theme's colours).
class Readable : public Explore {
 protected:
  static void Look(bool readable, bool light) {
    settings::Settings().readableGraphs = readable;
    if (light) settings::UseLightTheme();
    for (int n = 1; n <= screen::WindowCount; ++n)
      screen::SetWindowColours(n, settings::TextColour(), settings::BackgroundColour());
  }

  // The spring with units in its comments and a third curve, the force.
  static void SpringWithUnits() {
    Oscillator();
    SetModel("M := 0.5 // [kg]\nK := 20 // fjederkonstanten [N/m]\nB := 0.4\nX := 0.1 // udsvinget [m]\n"
             "V := 0 // [m/s]\nF := 0 // [N]\nT := 0 [0 .. 10] // [s]\nDT := 0.02",
             "X, V := RK4(V, -(K * X + B * V) / M, T)\nF := -K * X\nT := T + DT");
    Session().viewSettings.yNames[2].Assign("F");
    Session().viewSettings.yMin[2] = R(-2.5);
    Session().viewSettings.yMax[2] = R(2.5);
  }
};

TEST_F(Readable, EveryCurveHasItsScaleInItsColourWithPlainLabelsAndTitlesWithUnits) {
  SpringWithUnits();
  Look(true, false);
  EXPECT_TRUE(Play("\"g\" <F12> <F1> wait 0.01 shot readable-style.png"));
  EXPECT_TRUE(MatchesFixture("readable-style.png", true));
}

TEST_F(Readable, TheLightThemeIsBlackOnWhiteWithPaleGhosts) {
  Oscillator();
  Look(false, true);
  EXPECT_TRUE(Play(std::string(Adjusted) + " shot readable-light.png"));
  EXPECT_TRUE(MatchesFixture("readable-light.png", true));
}

TEST_F(Readable, BothTogetherWithTheLegendOfTheRuns) {
  SpringWithUnits();
  Look(true, true);
  EXPECT_TRUE(Play("\"g\" <F12> <F1> wait 0.01 <F9> <Left> <Esc> \"j\" <Ctrl-F9> shot readable-light-style.png"));
  EXPECT_TRUE(MatchesFixture("readable-light-style.png", true));
}

}  // namespace
}  // namespace vimra::workbench
