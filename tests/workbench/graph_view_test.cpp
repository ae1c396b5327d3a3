#include "workbench/graph_view.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/step_driver.h"
#include "lang/names.h"
#include "graphics/bgi/graphics.h"
#include "platform/dos.h"
#include "graphics/png.h"
#include "platform/real6.h"
#include "screen/axes.h"
#include "screen/keyboard.h"
#include "screen/screen_state.h"
#include "screen/windows.h"
#include "settings/settings_file.h"
#include "workbench/help_window.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"
#include "workbench/model_system.h"
#include "workbench/run_pace.h"
#include "workbench/session.h"
#include "workbench/workbench_state.h"
#include "workbench_fixture.h"

namespace vimra::workbench {
namespace {

namespace bgi = platform::bgi;
using platform::Real6;
using testing::EditorText;
using testing::WorkbenchTest;

Real6 R(double value) { return Real6::FromDouble(value); }

TEST(GraphCurves, CtrlRightAndCtrlLeftCycleThroughTheThreeCurves) {
  const std::uint8_t right[] = {2, 3, 1};
  const std::uint8_t left[] = {3, 1, 2};
  for (std::uint8_t curve = 1; curve <= 3; ++curve) {
    EXPECT_EQ(NextCurve(curve, true), right[curve - 1]) << int{curve};
    EXPECT_EQ(NextCurve(curve, false), left[curve - 1]) << int{curve};
  }
}

struct Curve {
  const char* name;
  double minimum, maximum;
};

// A rectangle of the screen, in pixels.
struct Box {
  int x, y, width, height;
};

Box OuterBox(const screen::WindowRecord& w) { return {w.outerX, w.outerY, w.outerWidth + 1, w.outerHeight + 1}; }

// The plot area of the current window below the legend, whose names are
// written in the curves' colours.
Box CurveArea() {
  const screen::WindowRecord& w = screen::Screen().currentWindow;
  return {w.innerX + 1, w.innerY + 14, w.innerWidth - 1, w.innerHeight - 14};
}

std::vector<std::uint8_t> Pixels(const Box& box) {
  const bgi::Framebuffer& screen = bgi::Screen();
  std::vector<std::uint8_t> pixels;
  for (int y = box.y; y < box.y + box.height; ++y)
    for (int x = box.x; x < box.x + box.width; ++x)
      pixels.push_back(screen.pixels[static_cast<std::size_t>(y * screen.width + x)]);
  return pixels;
}

int PixelAt(int x, int y) {
  const bgi::Framebuffer& screen = bgi::Screen();
  return screen.pixels[static_cast<std::size_t>(y * screen.width + x)];
}

int CountColour(const Box& box, int colour) {
  int n = 0;
  for (const std::uint8_t p : Pixels(box)) n += p == colour;
  return n;
}

// Pictures of parts of the screen: the part as a PNG of its own.
void WritePicture(const std::string& name, int width, int height, const std::vector<std::uint8_t>& pixels) {
  bgi::Framebuffer part;
  part.width = width;
  part.height = height;
  part.pixels = pixels;
  part.palette = bgi::Screen().palette;
  part.maxColour = bgi::Screen().maxColour;
  ASSERT_TRUE(platform::WritePng(name, part));
}

// A box of a PNG (a script's shot, or the screen saved now), as RGB.
std::vector<std::uint8_t> PngBox(const std::string& name, const Box& box) {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  if (!platform::ReadPng(name, width, height, rgb)) return {};
  std::vector<std::uint8_t> part;
  for (int y = box.y; y < box.y + box.height; ++y) {
    const auto row = rgb.begin() + 3 * (y * width + box.x);
    part.insert(part.end(), row, row + 3 * box.width);
  }
  return part;
}

std::vector<std::uint8_t> ScreenBox(const Box& box) {
  platform::display::SaveScreenshot("now.png");
  return PngBox("now.png", box);
}

class Graph : public WorkbenchTest {
 protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    EnterModelSystem(SystemPurpose::Demonstration);
  }

  static void Model(std::string_view values, std::string_view model) {
    SetText(workbench::Session().model.ValuesText, EditorText(values));
    SetText(workbench::Session().model.ModelText, EditorText(model));
    workbench::Session().model.Compiled = false;
  }

  static void View(const char* x, double xMin, double xMax, std::initializer_list<Curve> curves) {
    ResetViewSettings();
    Session().viewSettings.xName.Assign(x);
    Session().viewSettings.xMin = R(xMin);
    Session().viewSettings.xMax = R(xMax);
    std::size_t i = 0;
    for (const Curve& curve : curves) {
      Session().viewSettings.yNames[i].Assign(curve.name);
      Session().viewSettings.yMin[i] = R(curve.minimum);
      Session().viewSettings.yMax[i] = R(curve.maximum);
      ++i;
    }
  }

  // A ball dropped from 100 m, until it reaches the ground after six
  // seconds. The curves keep clear of the labels.
  static void FallingBody() {
    Model("M := 0.45\nG := 9.82\nK := 0.01\nT := 0\nDT := 0.05\nY := 100 [0 ..]\nV := 0",
          "A := -G + K / M * V * V\nY, V := RK4(V, A, T)\nT := T + DT");
    View("T", 0, 7, {{"Y", 0, 120}, {"V", -30, 5}});
  }

  // A damped mass on a spring, for ten seconds.
  static void Oscillator() {
    Model("M := 0.5\nK := 20\nB := 0.4\nX := 0.1\nV := 0\nT := 0 [0 .. 10]\nDT := 0.02",
          "X, V := RK4(V, -(K * X + B * V) / M, T)\nT := T + DT");
    View("T", 0, 10, {{"X", -0.12, 0.12}, {"V", -0.8, 0.8}});
  }

  // Keys for the model system from its first screen ("g" opens GRAF), until
  // they run out; false when the model system was left first. A drawing
  // polls, so it gets the key after F1 at once; a wait before a key keeps
  // that key for the next key wait, after the run has stopped.
  static bool Play(std::string_view keys) {
    EnterModelSystem(SystemPurpose::Demonstration);
    Keys(keys);
    return RunsOut([] { ModelSystemLoop(false); });
  }

  static Box StripBox() { return OuterBox(screen::Screen().windowTable[3]); }

  // Whether the key strip shows what GraphStatusLine shows in that mode.
  static bool StripShows(GraphStatus mode) {
    const std::vector<std::uint8_t> before = Pixels(StripBox());
    GraphStatusLine(mode);
    return Pixels(StripBox()) == before;
  }
};

// --- pictures ---------------------------------------------------------------

TEST_F(Graph, PicturesOfRuns) {
  struct Case {
    const char* picture;
    void (*model)();
    bool patterns;
    const char* keys;
  } cases[] = {
      // Two windows: three divisions on the x axis, labels with their factor.
      {"graph-falling-body.png", FallingBody, false, "\"g\" <F1>"},
      // One window over the whole width; the axes through the zero point,
      // the labels beside them.
      {"graph-oscillator-unscaled.png", Oscillator, false, "\"g\" <F12> <F6> <F1>"},
      // Three curves in their patterns, the second one current: its axis,
      // and its name first in the legend.
      {"graph-three-patterns.png",
       [] {
         Model("T := 0 [0 .. 10]", "S := SIN(T)\nC := COS(T)\nR := T / 5 - 1\nT := T + 0.05");
         View("T", 0, 10, {{"S", -1.2, 1.2}, {"C", -1.5, 1.5}, {"R", -1.2, 1.2}});
       },
       true, "\"g\" <Ctrl-Right> <F1>"},
  };
  for (const Case& c : cases) {
    c.model();
    settings::Settings().graphPatterns = c.patterns;
    EXPECT_TRUE(Play(c.keys)) << c.picture;
    EXPECT_TRUE(RunStopped()) << c.picture;
    const Box box = OuterBox(screen::Screen().currentWindow);
    WritePicture(c.picture, box.width, box.height, Pixels(box));
    EXPECT_TRUE(MatchesFixture(c.picture, true)) << c.picture;
  }
}

TEST_F(Graph, TheKeyStripShowsTheDrawingState) {
  Session().sections.CurrentSection = GraphSection;
  // Each mode on top of the one before, as the section writes them: the
  // hint removed from the resume line, the key lines back after a drawing.
  const GraphStatus modes[] = {GraphStatus::Drawing, GraphStatus::EventChoice, GraphStatus::ResumeHint,
                               GraphStatus::NoHint,  GraphStatus::Stopped,     GraphStatus::Drawing,
                               GraphStatus::KeyLines};
  const Box strip = StripBox();
  std::vector<std::uint8_t> pixels;
  for (const GraphStatus mode : modes) {
    GraphStatusLine(mode);
    const std::vector<std::uint8_t> shown = Pixels(strip);
    pixels.insert(pixels.end(), shown.begin(), shown.end());
    // A rule between the strips.
    pixels.insert(pixels.end(), static_cast<std::size_t>(strip.width), std::uint8_t{8});
  }
  EXPECT_EQ(screen::CurrentWindowNumber(), 1);
  WritePicture("graph-status-lines.png", strip.width, static_cast<int>(pixels.size()) / strip.width, pixels);
  EXPECT_TRUE(MatchesFixture("graph-status-lines.png", true));
}

// --- drawing, stopping and resuming -------------------------------------------

TEST_F(Graph, OnlySpaceStopsADrawingAndOnlyADrawingSpaceStoppedResumes) {
  FallingBody();
  struct Case {
    const char* keys;
    bool toTheEnd;      // the run went on until it stopped
    std::int32_t step;  // otherwise the step it stands at
    bool canResume;
  } cases[] = {
      {"\"g\" <Space>", false, 0, false},
      {"\"g\" <F1> <Space>", false, 2, true},
      {"\"g\" <F1> <Space> <Space>", true, 0, false},
      {"\"g\" <F1> <Esc>", true, 0, false},
      {"\"g\" <F1> \"x\" <F3>", true, 0, false},
      {"\"g\" <F1> <Space> <F5> <Space>", true, 0, false},
      {"\"g\" <F1> <Space> <Ctrl-Right> <Space>", true, 0, false},
      {"\"g\" <F1> <Space> <F7> <Space>", false, 2, false},
      {"\"g\" <F1> <Space> <F6> <F6> <Space>", false, 2, false},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Play(c.keys)) << c.keys;
    EXPECT_EQ(Session().sections.CurrentSection, GraphSection) << c.keys;
    EXPECT_EQ(Session().sections.SavedGraphMode, 0) << c.keys << ": the section was left";
    EXPECT_EQ(Session().graph.canResume, c.canResume) << c.keys;
    if (c.toTheEnd) {
      EXPECT_TRUE(RunStopped()) << c.keys;
      EXPECT_LT(workbench::TheRun().current.values[engine::FindVariable(workbench::TheRun(), "Y")], R(0)) << c.keys;
    } else {
      EXPECT_EQ(workbench::TheRun().stepNumber, c.step) << c.keys;
      EXPECT_TRUE(StripShows(c.canResume ? GraphStatus::ResumeHint : GraphStatus::NoHint)) << c.keys;
    }
  }
}

TEST_F(Graph, ADrawingStoppedAndResumedLooksLikeOneDrawnInOneGo) {
  FallingBody();
  ASSERT_TRUE(Play("\"g\" <F1>"));
  const Box window = OuterBox(screen::Screen().currentWindow);
  const std::vector<std::uint8_t> inOneGo = Pixels(window);
  EXPECT_GT(CountColour(CurveArea(), settings::GraphColour(1)), 100);
  EXPECT_GT(CountColour(CurveArea(), settings::GraphColour(2)), 100);
  EXPECT_TRUE(StripShows(GraphStatus::Stopped));
  for (const char* keys : {"\"g\" <F1> <Space> <Space>", "\"g\" <F1> <Space> <Space> <Space> <Space>",
                           "\"g\" <F1> <Space> <Ctrl-Right> <Ctrl-Left> <Space>",
                           "\"g\" <F1> <Space> <F2> <Enter> <Enter> <Enter> <Enter> <Space>"}) {
    EXPECT_TRUE(Play(keys)) << keys;
    EXPECT_TRUE(Pixels(window) == inOneGo) << keys;
    EXPECT_TRUE(StripShows(GraphStatus::Stopped)) << keys;
  }
}

TEST_F(Graph, F6TwiceGivesBackTheEmptyScaledAxes) {
  FallingBody();
  EXPECT_TRUE(Play("\"g\" shot entered.png <F1> <Space> <F6> shot unscaled.png <F6>"));
  EXPECT_TRUE(Session().sections.ScaledAxes);
  EXPECT_FALSE(Session().graph.canResume);
  const Box screen{0, 0, screen::ScreenMaxX() + 1, screen::ScreenMaxY() + 1};
  EXPECT_TRUE(ScreenBox(screen) == PngBox("entered.png", screen));
  EXPECT_FALSE(PngBox("unscaled.png", screen) == PngBox("entered.png", screen));
}

TEST_F(Graph, WithF5EveryStepPlotsOnePoint) {
  EXPECT_TRUE(Play("\"g\" <F5>"));
  EXPECT_TRUE(Session().sections.PlotPoints);
  EXPECT_TRUE(Play("\"g\" <F5> <F5>"));
  EXPECT_FALSE(Session().sections.PlotPoints);

  // Drawn without the section's keys: a step that draws a line changes
  // several pixels, one that plots its point only that point.
  Model("T := 0", "T := T + 1\nY := T\nIF T > 60 THEN STOP");
  View("T", 0, 100, {{"Y", 0, 100}});
  CompileModel();
  ASSERT_TRUE(workbench::Session().model.Compiled);
  for (const bool points : {true, false}) {
    Session().sections.PlotPoints = points;
    RedrawAxes(true);
    StartDrawing();
    int steps = 0, single = 0;
    while (!RunStopped()) {
      const std::uint64_t before = bgi::Screen().changes;
      DrawStep();
      if (RunStopped()) break;
      ++steps;
      single += bgi::Screen().changes - before == 1;
    }
    EXPECT_EQ(steps, 59) << points;
    EXPECT_EQ(single, points ? steps : 0) << points;
  }
}

TEST_F(Graph, AClearScreenEmptiesThePlotAreaAndTheCurveStartsAgainWithoutALine) {
  View("T", 0, 10, {{"Y", 0, 10}});
  for (const bool clear : {true, false}) {
    Model("T := 0\nY := 0",
          std::string("T := T + 1\nY := T\n") + (clear ? "IF T = 5 THEN CLEARSCREEN\n" : "") + "IF T > 8 THEN STOP");
    EXPECT_TRUE(Play("\"g\" <F1>"));
    screen::SelectGraphRange(1);
    const screen::WindowRecord& w = screen::Screen().currentWindow;
    const int x5 = w.innerX + screen::WorldToPixelX(R(5));
    const int y5 = w.innerY + screen::WorldToPixelY(R(5));
    const Box area = CurveArea();
    const Box leftOf5{area.x, area.y, x5 - area.x, area.height};
    EXPECT_EQ(CountColour(leftOf5, settings::GraphColour(1)) == 0, clear) << clear;
    EXPECT_EQ(PixelAt(x5, y5), settings::GraphColour(1)) << clear;
    // The labels are back after the clearing.
    EXPECT_EQ(Session().graph.drawing.lastXLabelLength, 1);
    EXPECT_EQ(Session().graph.drawing.lastLegendLength, 1);
  }
}

TEST_F(Graph, EachPassOfTheLoopOverRunsStartsItsCurveAfresh) {
  // Pass K draws the line Y = K; a line back to the start of the next pass
  // would cross the rows between.
  Model("FOR K := 1 TO 3 DO\nT := 0", "T := T + 1\nY := K\nIF T > 8 THEN STOP");
  View("T", 0, 10, {{"Y", 0, 4}});
  EXPECT_TRUE(Play("\"g\" <F1>"));
  EXPECT_TRUE(RunStopped());
  screen::SelectGraphRange(1);
  const screen::WindowRecord& w = screen::Screen().currentWindow;
  const Box area = CurveArea();
  int onTheLines = 0;
  for (int k = 1; k <= 3; ++k) {
    const Box row{area.x, w.innerY + screen::WorldToPixelY(R(k)), area.width, 1};
    const int n = CountColour(row, settings::GraphColour(1));
    EXPECT_GT(n, 100) << "pass " << k;
    onTheLines += n;
  }
  EXPECT_EQ(CountColour(area, settings::GraphColour(1)), onTheLines);
}

TEST_F(Graph, HAndADigitFireAnEventAndTheDrawingGoesOn) {
  // The event sets X to 50 at step 2; X - T tells whether it ran.
  Model("T := 0 [0 .. 20]\nX := 0\nH3: X := 50", "T := T + 1\nX := X + 1");
  View("T", 0, 20, {{"X", 0, 100}});
  struct Case {
    const char* keys;
    double xMinusT;
  } cases[] = {
      {"\"h\" \"3\"", 49},
      {"\"H\" \"3\"", 49},
      // Only a digit or ESC ends the choice.
      {"\"h\" \"x\" <F1> \"3\"", 49},
      {"\"h\" <Esc>", 0},
      // 0 goes back to before the last event, and with none does nothing.
      {"\"h\" \"3\" \"h\" \"0\"", 0},
      {"\"h\" \"0\"", 0},
      {"\"h\" \"5\"", 0},  // an event the model does not have
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Play(std::string("\"g\" <F1> ") + c.keys)) << c.keys;
    EXPECT_TRUE(RunStopped()) << c.keys;
    const auto& values = workbench::TheRun().current.values;
    EXPECT_EQ((values[engine::FindVariable(workbench::TheRun(), "X")] - values[engine::FindVariable(workbench::TheRun(), "T")]).ToDouble(), c.xMinusT) << c.keys;
    EXPECT_EQ(workbench::Session().model.ModelStatus, 0) << c.keys;
  }
}

// --- messages -----------------------------------------------------------------

TEST_F(Graph, F1WithoutAnXVariableSaysSo) {
  FallingBody();
  Session().viewSettings.xName.Assign("");
  // The message waits for its key.
  EXPECT_TRUE(Play("\"g\" <F1>"));
  EXPECT_TRUE(Session().help.HelpShown);
  EXPECT_EQ(Session().help.HelpLines[1], " Der er ikke valgt nogen abscisse.");
  EXPECT_EQ(workbench::TheRun().stepNumber, 0);
}

TEST_F(Graph, ARunTimeFaultShowsItsMessageAndThenThatTheCalculationsStopped) {
  Model("X := 3\nT := 0", "T := T + 1\nX := X - 1\nY := 1 / X");
  View("T", 0, 10, {{"Y", -5, 5}});
  EXPECT_TRUE(Play("\"g\" <F1>"));
  EXPECT_TRUE(Session().help.HelpShown);
  EXPECT_EQ(Session().help.HelpLines[1], " Division med 0.");
  EXPECT_EQ(workbench::Session().model.ModelStatus, 0x0500);

  EXPECT_TRUE(Play("\"g\" <F1> wait 0.01 <Space>"));
  EXPECT_FALSE(Session().help.HelpShown);
  EXPECT_EQ(workbench::Session().model.ModelStatus, 0);
  EXPECT_FALSE(Session().graph.canResume);
  EXPECT_EQ(workbench::TheRun().stepNumber, 3);
  EXPECT_TRUE(StripShows(GraphStatus::Stopped));
  // F1 starts the run again.
  EXPECT_TRUE(Play("\"g\" <F1> wait 0.01 <Space> <F1>"));
  EXPECT_TRUE(Session().help.HelpShown);
}

TEST_F(Graph, AStartThatFailsShowsTheFaultAtOnce) {
  Model("X := 1 / 0", "X := X + 1");
  View("X", 0, 10, {{"X", 0, 10}});
  EXPECT_TRUE(Play("\"g\" <F1> wait 0.01 <Space>"));
  EXPECT_EQ(workbench::TheRun().stepNumber, 0);
  EXPECT_FALSE(Session().graph.canResume);
  EXPECT_TRUE(StripShows(GraphStatus::Stopped));
}

TEST_F(Graph, CompileErrorsLeadToTheEditorInstead) {
  Model("X := 1", "X := (X +");
  EXPECT_TRUE(Play("\"g\""));
  EXPECT_EQ(Session().sections.CurrentSection, ModelSection);
  EXPECT_EQ(Session().sections.SavedGraphMode, 0);
}

// --- help -------------------------------------------------------------------------

TEST_F(Graph, AltF2ExplainsF5AndF6WithTheirPresentChoice) {
  FallingBody();
  struct Case {
    const char* keys;
    const char* drawing;
    const char* axes;
  } cases[] = {
      {"\"g\" <Alt-F2>", "    tegning  (aktuelt: linjer).", "             (aktuelt: skaleret)."},
      {"\"g\" <F5> <F6> <Alt-F2>", "    tegning  (aktuelt: punkter).", "             (aktuelt: uskaleret)."},
  };
  for (const Case& c : cases) {
    // The help waits for its key.
    EXPECT_TRUE(Play(c.keys)) << c.keys;
    EXPECT_TRUE(Session().help.HelpShown);
    const std::vector<std::string> expected = {
        "", " F5 Skift mellem punkt- og linie-", c.drawing, "", " F6 Skift mellem skalerede og",
        "    uskalerede akser", c.axes, ""};
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(Session().help.HelpLines[i], expected[i]) << c.keys << i;
  }
}

TEST_F(Graph, AltF2NamesAltAOnlyForAModelWithAnAnimationText) {
  FallingBody();
  for (const bool animation : {false, true}) {
    SetText(Session().model.Animation, animation ? "PUNKT 0, Y\r\n\x1a" : "\r\n\x1a");
    EXPECT_TRUE(Play("\"g\" <Alt-F2>")) << animation;
    EXPECT_EQ(Session().help.HelpLines[17], animation ? " Alt-A Ret animationsteksten." : "") << animation;
  }
}

TEST_F(Graph, HelpThatStaysOpenIsClosedByKeysThatDrawOverTheWholeWidth) {
  platform::WriteTextLines("hjaelp.hlp", {"//3", " Hj\x91lp til GRAF.", "//"});
  FallingBody();
  struct Case {
    const char* keys;
    bool helpShown;
    std::uint8_t helpKey;
  } cases[] = {
      {"\"g\" <Alt-F7>", true, ScanAltF7},
      {"\"g\" <Alt-F7> <Alt-F7>", false, 0},
      {"\"g\" <Alt-F8>", true, ScanAltF8},
      {"\"g\" <Alt-F8> <Alt-F2>", false, 0},
      // Beside the graph the help may stay; over the whole width it goes
      // before the keys that draw there.
      {"\"g\" <Alt-F7> <F7>", true, ScanAltF7},
      {"\"g\" <F12> <Alt-F7> <F5>", true, ScanAltF7},
      {"\"g\" <F12> <Alt-F7> <F7>", false, 0},
      {"\"g\" <F12> <Alt-F7> <F1> <Space>", false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Play(c.keys)) << c.keys;
    EXPECT_EQ(Session().help.HelpShown, c.helpShown) << c.keys;
    EXPECT_EQ(Session().help.HelpKey, c.helpKey) << c.keys;
    EXPECT_EQ(Session().sections.CurrentSection, GraphSection) << c.keys;
  }
  // Alt-F1 and Alt-F7 do not leave the section, which would keep the picture.
  EXPECT_TRUE(Play("\"g\" <Alt-F7> <Alt-F1> \"x\" <Alt-F1>"));
  EXPECT_EQ(Session().sections.SavedGraphMode, 0);
  EXPECT_TRUE(Session().help.HelpShown);
  EXPECT_EQ(Session().help.HelpLines[0], " Hj\x91lp til GRAF.");
}

// --- variables and ranges --------------------------------------------------------

TEST_F(Graph, F2F3AndF4KeepTheDrawingOnlyWhenNothingChanged) {
  struct Case {
    const char* keys;
    bool resumes;      // after SPACE had stopped the drawing
    bool keepsCurves;  // after a whole run
  } cases[] = {
      {"<F2> <Enter> <Enter> <Enter> <Enter>", true, true},
      {"<F2> \"V\" <Enter> <Enter> <Enter> <Enter>", false, true},
      {"<F3> <Enter> <Enter>", true, true},
      {"<F3> \"1\" <Enter> <Enter>", false, false},
      {"<F4> <Enter> <Enter> <Enter> <Enter>", true, true},
      // Only the current curve's range redraws the axes.
      {"<F4> <Enter> <Enter> \"-40\" <Enter> <Enter>", false, true},
      {"<F4> \"10\" <Enter> <Enter> <Enter> <Enter>", false, false},
  };
  for (const Case& c : cases) {
    FallingBody();
    EXPECT_TRUE(Play(std::string("\"g\" <F1> <Space> ") + c.keys + " <Space>")) << c.keys;
    EXPECT_EQ(RunStopped(), c.resumes) << c.keys;
    EXPECT_EQ(workbench::TheRun().stepNumber == 2, !c.resumes) << c.keys;
    if (!c.resumes) {
      EXPECT_TRUE(StripShows(GraphStatus::KeyLines)) << c.keys;
    }

    FallingBody();
    EXPECT_TRUE(Play(std::string("\"g\" <F1> wait 0.01 ") + c.keys)) << c.keys;
    EXPECT_EQ(CountColour(CurveArea(), settings::GraphColour(1)) > 0, c.keepsCurves) << c.keys;
  }
  EXPECT_EQ(Session().viewSettings.yMin[0], R(10));
  EXPECT_EQ(screen::Screen().graphRanges[1].yMin, R(10));
}

TEST_F(Graph, RemovingACurvesNameRemovesItFromTheLegend) {
  FallingBody();
  // The third answer is curve 2's name.
  EXPECT_TRUE(Play("\"g\" <F2> <Enter> <Enter> <Del> <Enter> <Enter>"));
  EXPECT_TRUE(Session().viewSettings.yNames[1].Empty());
  EXPECT_EQ(Session().graph.drawing.lastLegendLength, 1);
}

// --- leaving and coming back --------------------------------------------------------

TEST_F(Graph, LeavingAndComingBackShowsTheSamePicture) {
  struct Case {
    const char* windows;
    const char* away;  // leaving GRAF and coming back, "shot away.png" on the way
    bool overdrawn;    // the graph's window was drawn over meanwhile
  } cases[] = {
      {"", "<Home> wait 2 shot away.png \"g\"", true},
      {"<F12>", "<Home> wait 2 shot away.png \"g\"", true},
      // The other window's section, and back: the picture goes with its window.
      {"", "<Right> shot away.png <Left>", false},
      {"<F12>", "<Right> shot away.png <Left>", true},
      {"", "<Esc> shot away.png \"n\"", false},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.windows) + " " + c.away;
    FallingBody();
    // The arrows at the end redraw only the axes of the picture put back.
    EXPECT_TRUE(Play(std::string("\"g\" ") + c.windows + " <F1> shot drawn.png " + c.away +
                     " <Ctrl-Right> <Ctrl-Left>"))
        << what;
    EXPECT_EQ(Session().sections.CurrentSection, GraphSection) << what;
    EXPECT_EQ(Session().sections.SavedGraphMode, Session().sections.WindowMode) << what;
    const Box window = OuterBox(screen::Screen().currentWindow);
    EXPECT_EQ(window.width, *c.windows ? screen::ScreenMaxX() + 1 : screen::ScreenMaxX() / 2 + 1) << what;
    if (c.overdrawn) {
      EXPECT_FALSE(PngBox("away.png", window) == PngBox("drawn.png", window)) << what;
    }
    EXPECT_TRUE(ScreenBox(window) == PngBox("drawn.png", window)) << what;
  }
}

TEST_F(Graph, LeavingFinishesTheTableFileOfTheRun) {
  platform::DeleteFile("GRAFUD.DEF");
  Model("T := 0 [0 .. 10]", "WRITE 'GRAFUD' : T\nT := T + 1");
  View("T", 0, 10, {{"T", 0, 10}});
  std::string definitions;
  EXPECT_TRUE(Play("\"g\" <F1>"));
  ASSERT_TRUE(platform::ReadFileBytes("GRAFUD.DEF", definitions));
  EXPECT_EQ(definitions, "Variables T");
  EXPECT_TRUE(Play("\"g\" <F1> wait 0.01 <Home> wait 2"));
  ASSERT_TRUE(platform::ReadFileBytes("GRAFUD.DEF", definitions));
  EXPECT_EQ(definitions, "Points 10\r\nVARIABLES T\r\n");
}

// --- the pace ---------------------------------------------------------------------------

// The step whose state the push changed, read off the table file: the row
// after it is the first whose V jumps; 0 when none does.
int PushedStep() {
  std::string data;
  if (!platform::ReadFileBytes("SKUB.TAB", data)) return 0;
  std::vector<double> t, v;
  for (std::size_t at = 0; at + 12 <= data.size(); at += 12) {
    for (int column = 0; column < 2; ++column) {
      std::array<std::uint8_t, 6> bytes{};
      for (std::size_t i = 0; i < 6; ++i) bytes[i] = static_cast<std::uint8_t>(data[at + 6 * column + i]);
      (column == 0 ? t : v).push_back(Real6::FromBytes(bytes).ToDouble());
    }
  }
  // A step of the swing changes V by less than 0.1.
  for (std::size_t i = 1; i < v.size(); ++i)
    if (v[i] - v[i - 1] > 0.3) return static_cast<int>(std::lround(t[i - 1] / 0.02)) + 1;
  return 0;
}

TEST_F(Graph, APacedRunMeetsAScriptsKeysAtTheStepsItsWaitsSay) {
  // The user's guide's spring with its push as event 1, writing T and V.
  Model("M := 0.5\nK := 20\nX := 0.1\nV := 0\nT := 0 [.. 10]\nDT := 0.02\nH1: V := V + 0.5\nWRITE 'SKUB' : T, V",
        "X, V := RK4(V, -K / M * X, T)\nT := T + DT");
  View("T", 0, 10, {{"X", -0.2, 0.2}, {"V", -1.5, 1.5}});
  struct Case {
    const char* keys;
    int pushedAt;
    std::int32_t paceAfter;
  } cases[] = {
      {"\"g\" <F1> wait 1 \"h\" \"1\" wait 10 <Home>", 101, 100},
      {"\"g\" <F1> \"+\" wait 1 \"h\" \"1\" wait 10 <Home>", 201, 200},
      {"\"g\" <F1> \"-\" wait 1 \"h\" \"1\" wait 10 <Home>", 51, 50},
  };
  for (const Case& c : cases) {
    platform::DeleteFile("SKUB.TAB");
    settings::Settings().pace = 100;
    EXPECT_TRUE(Play(c.keys)) << c.keys;
    EXPECT_TRUE(RunStopped()) << c.keys;
    EXPECT_NEAR(PushedStep(), c.pushedAt, 1) << c.keys;
    EXPECT_EQ(settings::Settings().pace, c.paceAfter) << c.keys;
  }
}

TEST_F(Graph, SpaceStopsAPacedRunInTimeAndTheResumedPictureIsTheOneDrawnInOneGo) {
  FallingBody();
  ASSERT_TRUE(Play("\"g\" <F1>"));
  const Box window = OuterBox(screen::Screen().currentWindow);
  const std::vector<std::uint8_t> inOneGo = Pixels(window);
  settings::Settings().pace = 100;
  EXPECT_TRUE(Play("\"g\" <F1> wait 0.5 <Space>"));
  EXPECT_NEAR(workbench::TheRun().stepNumber, 51, 1);
  EXPECT_TRUE(Session().graph.canResume);
  EXPECT_TRUE(Play("\"g\" <F1> wait 0.5 <Space> wait 1 <Space> wait 10"));
  EXPECT_TRUE(RunStopped());
  EXPECT_TRUE(Pixels(window) == inOneGo);
}

TEST_F(Graph, TheStripShowsThePaceWhileARunIsDrawn) {
  Oscillator();
  settings::Settings().pace = 100;
  // The script ends while the run is being drawn.
  EXPECT_TRUE(Play("\"g\" <F1> \"+\" \"+\" \"-\" wait 0.2"));
  EXPECT_FALSE(RunStopped());
  EXPECT_EQ(settings::Settings().pace, 200);
  const std::vector<std::uint8_t> strip = Pixels(StripBox());
  ShowPace();
  EXPECT_TRUE(Pixels(StripBox()) == strip) << "Tempo 200";
  HidePace();
  EXPECT_FALSE(Pixels(StripBox()) == strip);
}

TEST_F(Graph, TheStripShowsThePaceOfTheNextRunWhereTheRowIsFree) {
  Oscillator();
  struct Case {
    const char* keys;
    std::int32_t paceAfter;
    GraphStatus strip;  // KeyLines: with the pace of the next run
  } cases[] = {
      {"\"g\"", 100, GraphStatus::KeyLines},
      {"\"g\" \"+\" \"+\"", 400, GraphStatus::KeyLines},
      // Beside the resume hint there is no room for it, and the keys wait
      // for the drawing to go on.
      {"\"g\" <F1> wait 0.2 <Space> \"-\"", 100, GraphStatus::ResumeHint},
      {"\"g\" <F1> wait 0.2 <Space> <F7> \"-\"", 50, GraphStatus::KeyLines},
  };
  for (const Case& c : cases) {
    settings::Settings().pace = 100;
    EXPECT_TRUE(Play(c.keys)) << c.keys;
    EXPECT_EQ(settings::Settings().pace, c.paceAfter) << c.keys;
    EXPECT_TRUE(StripShows(c.strip)) << c.keys;
  }
}

// --- the demonstration ----------------------------------------------------------------

TEST_F(Graph, TheDemonstrationDrawsOneHundredAndFiftyStepsWithoutKeys) {
  Model("T := 0", "T := T + 1");
  View("T", 0, 200, {{"T", 0, 200}});
  Keys("");
  EXPECT_FALSE(RunsOut([] { GraphView(true); }));
  EXPECT_EQ(workbench::TheRun().stepNumber, 152);  // the start, its first step, 150 more
  EXPECT_GT(CountColour(CurveArea(), settings::GraphColour(1)), 100);
}

TEST_F(Graph, TheDemonstrationDrawsAtThePaceAndTakesOnlyPlusAndMinus) {
  Model("T := 0", "T := T + 1");
  View("T", 0, 200, {{"T", 0, 200}});
  settings::Settings().pace = 100;
  Keys("wait 5");
  const std::int64_t start = platform::SteadyMilliseconds();
  EXPECT_FALSE(RunsOut([] { GraphView(true); }));
  EXPECT_NEAR(static_cast<double>(platform::SteadyMilliseconds() - start), 1500, 20);
  // Another key is left for what follows, and the rest is drawn at once.
  Keys("\"+\" \"x\" wait 5");
  Session().key.LastChar = 32;
  const std::int64_t again = platform::SteadyMilliseconds();
  EXPECT_FALSE(RunsOut([] { GraphView(true); }));
  EXPECT_EQ(platform::SteadyMilliseconds(), again);
  EXPECT_EQ(workbench::TheRun().stepNumber, 152);
  EXPECT_EQ(settings::Settings().pace, 200);
  EXPECT_EQ(Session().key.LastChar, 32);
  EXPECT_EQ(screen::PeekKey(), 'x');
}

}  // namespace
}  // namespace vimra::workbench
