#include "workbench/animation_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame_values.h"
#include "engine/step_driver.h"
#include "graphics/bgi/graphics.h"
#include "graphics/png.h"
#include "lang/animation_text.h"
#include "screen/screen_state.h"
#include "screen/windows.h"
#include "settings/settings_file.h"
#include "views/animation_frame.h"
#include "workbench/graph_view.h"
#include "workbench/library_view.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"
#include "workbench/session.h"
#include "workbench_fixture.h"

namespace vimra::workbench {
namespace {

namespace bgi = platform::bgi;

// A rectangle of the screen, both corners included.
struct Box {
  int x1, y1, x2, y2;
};

std::vector<std::uint8_t> Pixels(const Box& box) {
  const bgi::Framebuffer& screen = bgi::Screen();
  std::vector<std::uint8_t> pixels;
  for (int y = box.y1; y <= box.y2; ++y)
    for (int x = box.x1; x <= box.x2; ++x) pixels.push_back(screen.pixels[static_cast<std::size_t>(y * screen.width + x)]);
  return pixels;
}

// The screen with a box blanked out.
std::vector<std::uint8_t> PixelsAround(const Box& hole) {
  std::vector<std::uint8_t> pixels = bgi::Screen().pixels;
  for (int y = hole.y1; y <= hole.y2; ++y)
    for (int x = hole.x1; x <= hole.x2; ++x) pixels[static_cast<std::size_t>(y * bgi::Screen().width + x)] = 255;
  return pixels;
}

Box Outer(int window) {
  const screen::WindowRecord& w = screen::Screen().windowTable[static_cast<std::size_t>(window)];
  return {w.outerX, w.outerY, w.outerX + w.outerWidth, w.outerY + w.outerHeight};
}

Box FrameArea() {
  const views::FrameBox& b = Session().animationView.box;
  return {b.x1, b.y1, b.x2, b.y2};
}

// The spring of the example models with its animation, loaded from a
// library of the case's own; GRAF in window 1, DISK in window 2. Its run
// ends at T = 10, after 500 steps.
class Animation : public testing::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    LoadExample("FJEDER", {"fjeder.mod", "fjeder.vrd", "fjeder.par", "fjeder.ani"});
    ASSERT_EQ(Session().model.ModelName, "FJEDER");
    ASSERT_TRUE(HasAnimation());
    std::string values = Text(Session().model.ValuesText);
    values.replace(values.find("T := 0"), 6, "T := 0 [.. 10]");
    SetText(Session().model.ValuesText, values + "\x1a");
    Session().model.Compiled = false;
  }

  // Each call from the animation hidden, and F7 first: no run of an
  // earlier call stands dimmed behind the new one.
  static bool Graph(std::string_view keys) {
    Session().animationView.shown = false;
    return Section(GraphSection, "<F7> " + std::string(keys));
  }

  static void Animate(std::string_view text) {
    SetText(Session().model.Animation, std::string(text) + "\x1a");
    Session().model.Compiled = false;
  }

  // The frame of the run's step as it stands, drawn anew over the shown
  // one: the same pixels when the shown frame is of that step.
  static bool ShowsTheCurrentStep() {
    const std::vector<std::uint8_t> shown = Pixels(FrameArea());
    const lang::AnimationText text =
        lang::CompileAnimation(TheRun().model, TextView(Session().model.Animation), settings::ColourNumber);
    engine::Frame frame;
    if (engine::EvaluateFrame(TheRun(), text, frame)) return false;
    views::AnimationTrails trails;
    views::DrawFrame(frame, trails, Session().animationView.box,
                     {settings::TextColour(), settings::BackgroundColour()});
    return Pixels(FrameArea()) == shown;
  }

  static bool StripShowsStopped() {
    const std::vector<std::uint8_t> before = Pixels(Outer(3));
    GraphStatusLine(GraphStatus::Stopped);
    return Pixels(Outer(3)) == before;
  }
};

// --- the spring beside its graph ----------------------------------------------

TEST_F(Animation, TheSpringMovesBesideItsGraphAtThePaceOfTheDrawing) {
  settings::Settings().pace = 100;
  // T = 0.1 and T = 0.6: the weight below and then above its rest.
  ASSERT_TRUE(Graph("<Ctrl-A> <F1> wait 0.05 shot animation-spring-1.png wait 0.25 shot animation-spring-2.png "
                    "wait 0.2 <Space> shot animation-stopped.png"));
  EXPECT_TRUE(MatchesFixture("animation-spring-1.png", true));
  EXPECT_TRUE(MatchesFixture("animation-spring-2.png", true));
  EXPECT_TRUE(MatchesFixture("animation-stopped.png", true));
  EXPECT_TRUE(Session().graph.canResume);
  EXPECT_TRUE(ShowsTheCurrentStep());
}

TEST_F(Animation, TheFramesStopResumeAndEndWithTheGraphsDrawing) {
  // A push as event 1.
  SetText(Session().model.ValuesText, Text(Session().model.ValuesText) + "H1: V := V + 0.5\r\n\x1a");
  settings::Settings().pace = 100;
  for (const char* keys : {"<Ctrl-A> <F1> wait 0.33 <Space>", "<Ctrl-A> <F1> wait 0.2 <Space> wait 1 <Space> wait 0.21 <Space>",
                           "<Ctrl-A> <F1> wait 0.2 \"+\" wait 0.23 <Space>",
                           "<Ctrl-A> <F1> wait 0.2 \"h\" \"1\" <Space>", "<Ctrl-A> <F1> wait 10"}) {
    ASSERT_TRUE(Graph(keys)) << keys;
    EXPECT_TRUE(ShowsTheCurrentStep()) << keys << " at step " << TheRun().stepNumber;
  }
  EXPECT_TRUE(RunStopped());
  // Unpaced, a frame every FrameEverySteps steps and where the drawing ends.
  settings::Settings().pace = 0;
  ASSERT_TRUE(Graph("<Ctrl-A> <F1>"));
  EXPECT_TRUE(RunStopped());
  EXPECT_TRUE(ShowsTheCurrentStep());
}

// The animation's editor leaves the model compiled: the frames after an
// edit are of the edited text, without a compilation of the model.
TEST_F(Animation, AnEditedTextIsDrawnFromTheNextFrameOn) {
  settings::Settings().pace = 100;
  ASSERT_TRUE(Graph("<Ctrl-A> <F1> wait 0.2 <Space>"));
  SetText(Session().model.Animation, "VINDUE [0 .. 1], [0 .. 1]\r\nKUGLE 0.3, 0.7, 0.2, LYSR\x9d\x44\r\n\x1a");
  ASSERT_TRUE(Session().model.Compiled);
  ASSERT_TRUE(Graph("<Ctrl-A> <F1> wait 0.2 <Space>"));
  EXPECT_TRUE(ShowsTheCurrentStep());
}

TEST_F(Animation, F12LetsTheAnimationFillTheScreenAndGivesBackTheGraphWithTheStepsDrawnMeanwhile) {
  settings::Settings().pace = 0;
  // The picture drawn again from the run's points, as the legend's Ctrl-F9
  // draws it: each curve whole, one after the other.
  ASSERT_TRUE(Graph("<F1> wait 1 <Ctrl-F9> <Ctrl-F9>"));
  const std::vector<std::uint8_t> redrawn = Pixels(Outer(1));
  settings::Settings().pace = 100;
  ASSERT_TRUE(Graph("<Ctrl-A> <F1> wait 1 <F12> wait 1 shot animation-zoomed.png wait 10 <F12>"));
  EXPECT_TRUE(MatchesFixture("animation-zoomed.png", true));
  EXPECT_TRUE(RunStopped());
  EXPECT_TRUE(Pixels(Outer(1)) == redrawn);
  EXPECT_EQ(Session().sections.WindowMode, 1);
  EXPECT_TRUE(ShowsTheCurrentStep());
  // Stopped, F12 goes over both windows and back as well, and SPACE goes on.
  ASSERT_TRUE(Graph("<Ctrl-A> <F1> wait 1 <Space> <F12> <Space> wait 10 <F12>"));
  EXPECT_TRUE(Pixels(Outer(1)) == redrawn);
  // With one window over the whole width Ctrl-A fills it with the
  // animation; F12 then gives back the two halves, the animation beside
  // with the run's last frame, the graph as F12 leaves it without one.
  settings::Settings().pace = 0;
  ASSERT_TRUE(Graph("<F12> <Ctrl-A> <F1> wait 1 <F12>"));
  EXPECT_EQ(Session().sections.WindowMode, 1);
  EXPECT_TRUE(Session().animationView.shown);
  EXPECT_EQ(screen::Screen().windowTable[2].title, "ANIMATION");
  EXPECT_TRUE(ShowsTheCurrentStep());
}

TEST_F(Animation, CtrlAHidesItAndGivesTheOtherWindowBackToItsSection) {
  // The first pair draws DISK's catalogue as it stands now.
  ASSERT_TRUE(Graph("<Ctrl-A> <Ctrl-A> shot before.png <Ctrl-A> shot shown.png <Ctrl-A> shot after.png"));
  EXPECT_FALSE(Session().animationView.shown);
  int width = 0, height = 0;
  std::vector<std::uint8_t> before, shown, after;
  ASSERT_TRUE(platform::ReadPng("before.png", width, height, before));
  ASSERT_TRUE(platform::ReadPng("shown.png", width, height, shown));
  ASSERT_TRUE(platform::ReadPng("after.png", width, height, after));
  EXPECT_FALSE(shown == before);
  EXPECT_TRUE(after == before);
  // Left beside another section, the other window is DISK's again when F12
  // gives back the two halves.
  ASSERT_TRUE(Graph("<Ctrl-A> <Down> wait 2 <F12> <F12>"));
  EXPECT_EQ(Session().sections.CurrentSection, TableSection);
  EXPECT_EQ(screen::Screen().windowTable[2].title, "DISK");
  // A model without an animation, loaded while the animation is shown:
  // GRAF gives the other window back to DISK.
  ASSERT_TRUE(Graph("<Ctrl-A>"));
  Animate("");
  ASSERT_TRUE(Graph(""));
  EXPECT_EQ(screen::Screen().windowTable[2].title, "DISK");
}

// --- faults and bad texts ----------------------------------------------------------

TEST_F(Animation, AFaultInAFrameShowsItsMessageAndStopsTheDrawing) {
  // Every step has a frame at this pace; from T = 0.32 on the root fails.
  Animate("VINDUE [-1 .. 1], [-1 .. 1]\r\nKUGLE 0, SQR(0.31 - T), 0.05\r\n");
  settings::Settings().pace = 50;
  // The message waits for its key.
  ASSERT_TRUE(Graph("<Ctrl-A> <F1> wait 10"));
  EXPECT_TRUE(RunStopped());
  EXPECT_NEAR(TheRun().current.values[engine::FindVariable(TheRun(), "T")].ToDouble(), 0.32, 1e-6);
  EXPECT_TRUE(Session().help.HelpShown);
  EXPECT_EQ(Session().help.HelpLines[1], " Fejl i animationens linje 2:");
  EXPECT_EQ(Session().help.HelpLines[2], " Ikke SQR til negative tal.");
  ASSERT_TRUE(Graph("<Ctrl-A> <F1> wait 10 <Enter>"));
  EXPECT_FALSE(Session().graph.canResume);
  EXPECT_TRUE(StripShowsStopped());
}

TEST_F(Animation, ATextWithErrorsSaysSoAndTheGraphDrawsAlone) {
  settings::Settings().pace = 0;
  ASSERT_TRUE(Graph("<F1>"));
  const std::vector<std::uint8_t> alone = Pixels(Outer(1));
  Animate("KUGLE 0, 0\r\nPUNKT Q, 1\r\n");
  ASSERT_TRUE(Graph("<Ctrl-A> <F1> shot animation-errors.png"));
  EXPECT_TRUE(RunStopped());
  EXPECT_NEAR(TheRun().current.values[engine::FindVariable(TheRun(), "T")].ToDouble(), 10, 0.03);
  EXPECT_FALSE(Session().help.HelpShown);
  EXPECT_TRUE(Pixels(Outer(1)) == alone);
  EXPECT_TRUE(MatchesFixture("animation-errors.png", true));
}

TEST_F(Animation, ObjectsFarOutsideTheWindowAreClippedToTheAnimationsBox) {
  settings::Settings().pace = 0;
  Animate("VINDUE [0 .. 1], [0 .. 1]\r\n");
  ASSERT_TRUE(Graph("<Ctrl-A> <F1>"));
  const Box box = FrameArea();
  const std::vector<std::uint8_t> empty = PixelsAround(box);
  Animate("VINDUE [0 .. 1], [0 .. 1]\r\nKUGLE 0.5, 0.5, 1000 GUL\r\nLINJE -1E6, -1E6, 1E6, 1E6, GUL\r\n"
          "FJEDER -100, 0.5, 100, 0.5\r\nS\x9dJLE 0.5, 1E9\r\nTEKST -5, 0.5, \"langt ude\", X\r\n");
  ASSERT_TRUE(Graph("<Ctrl-A> <F1>"));
  EXPECT_TRUE(RunStopped());
  EXPECT_GT(Pixels(box).size(), 0u);
  EXPECT_TRUE(PixelsAround(box) == empty);
}

// --- without an animation text, GRAF is as it was -------------------------------

TEST_F(Animation, WithoutAnAnimationTextNoKeyStripOrHelpChanges) {
  Animate("");
  settings::Settings().pace = 0;
  ASSERT_TRUE(Graph("<F1> shot plain.png <Alt-F2> shot plain-help.png <Esc> <F7> <Ctrl-A> <F1> shot keyed.png "
                    "<Alt-F2> shot keyed-help.png"));
  EXPECT_FALSE(Session().animationView.shown);
  int width = 0, height = 0;
  std::vector<std::uint8_t> a, b;
  for (const auto& [plain, keyed] : {std::pair{"plain.png", "keyed.png"}, std::pair{"plain-help.png", "keyed-help.png"}}) {
    ASSERT_TRUE(platform::ReadPng(plain, width, height, a));
    ASSERT_TRUE(platform::ReadPng(keyed, width, height, b));
    EXPECT_TRUE(a == b) << keyed;
  }
  EXPECT_TRUE(Session().help.HelpLines[17].empty());
}

TEST_F(Animation, WithAnAnimationTextTheHelpNamesCtrlA) {
  ASSERT_TRUE(Graph("<Alt-F2>"));
  EXPECT_EQ(Session().help.HelpLines[18], " Ctrl-A Vis/skjul animationen.");
  EXPECT_EQ(Session().help.HelpLines[19], "    Med den vist: F12 fylder sk\x91rmen.");
}

}  // namespace
}  // namespace vimra::workbench
