#include "workbench/model_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/bgi/graphics.h"
#include "platform/dos.h"
#include "platform/heap.h"
#include "screen/screen_state.h"
#include "screen/windows.h"
#include "workbench/help_window.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"
#include "workbench/session.h"
#include "workbench/workbench_state.h"
#include "workbench_fixture.h"

namespace vimra::workbench {
namespace {

using testing::WorkbenchTest;

class ModelSystem : public WorkbenchTest {
 protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    // A help file of the home directory: section 0 has a line to show.
    platform::WriteTextLines("hjaelp.hlp", {"//0", " Hj\x91lp til VALG.", "//", "//6", " Hj\x91lp til DISK.", "//"});
    EnterModelSystem(SystemPurpose::Demonstration);
  }

  // Plays the keys in the model system, from where the last keys left it,
  // until they run out (false: the user left the model system first).
  static bool Play(std::string_view keys) {
    Keys(keys);
    Session().key.LastChar = 32;
    Session().key.LastScan = 0;
    return RunsOut([] { ModelSystemLoop(false); });
  }
};

TEST_F(ModelSystem, StepKeysMoveThroughTheSectionsAndOpenTheLastOneShown) {
  struct Case {
    const char* keys;
    int section;
  } cases[] = {
      {"<Down> <Down> <Down>", GraphSection},   // quickly: only GRAF opens
      {"<Up>", DiskSection},                    // VALG wraps up to DISK
      {"<Up> wait 2 <Down>", ChoiceSection},    // DISK wraps down to VALG
      {"<Down> <Down> <Home>", ChoiceSection},
      // A letter typed during the wait stays for the section: the menu takes it.
      {"<Up> <Down> \"t\"", TableSection},
      // A navigation key during the wait only opens the section.
      {"<Up> <Left>", DiskSection},
      {"\"5\" \"g\"", GraphSection},            // a digit is no section letter
      {"\"s\"", StatusSection},
  };
  for (const Case& c : cases) {
    EnterModelSystem(SystemPurpose::Demonstration);
    EXPECT_TRUE(Play(c.keys)) << c.keys;
    EXPECT_EQ(Session().sections.CurrentSection, c.section) << c.keys;
    EXPECT_EQ(screen::CurrentWindowNumber(), 1) << c.keys;
  }
}

TEST_F(ModelSystem, LeftAndRightSwapTheWindowsAndTheirSections) {
  EXPECT_TRUE(Play("<Right>"));
  EXPECT_EQ(screen::CurrentWindowNumber(), 2);
  EXPECT_EQ(Session().sections.CurrentSection, DiskSection);
  EXPECT_EQ(Session().sections.OtherSection, ChoiceSection);
  EXPECT_TRUE(Play("<Left>"));
  EXPECT_EQ(screen::CurrentWindowNumber(), 1);
  EXPECT_EQ(Session().sections.CurrentSection, ChoiceSection);
}

TEST_F(ModelSystem, WindowModeTogglesBetweenHalvesAndTheWholeWidth) {
  const int halfWidth = screen::Screen().windowTable[1].outerWidth;
  EXPECT_TRUE(Play("<F12>"));
  EXPECT_EQ(Session().sections.WindowMode, 2);
  EXPECT_EQ(screen::Screen().currentWindow.outerWidth, screen::ScreenMaxX());
  EXPECT_TRUE(Play("<Ctrl-F2>"));
  EXPECT_EQ(Session().sections.WindowMode, 1);
  EXPECT_EQ(screen::Screen().currentWindow.outerWidth, halfWidth);
}

// The pixels of a work window, its frame and title included.
std::vector<int> WindowPixels(int n) {
  const screen::WindowRecord& w = screen::Screen().windowTable[static_cast<std::size_t>(n)];
  screen::UseFullScreenViewport();
  std::vector<int> pixels;
  for (int y = w.outerY; y <= w.outerY + w.outerHeight; ++y)
    for (int x = w.outerX; x <= w.outerX + w.outerWidth; ++x) pixels.push_back(platform::bgi::GetPixel(x, y));
  screen::UseWindowViewport();
  return pixels;
}

TEST_F(ModelSystem, TheOtherWindowShowsItsSectionAgainAfterTheWholeWidth) {
  SetText(Session().model.ValuesText, "X := 0 [.. 20]; T := 0\r\n\x1a");
  SetText(Session().model.ModelText, "X := X + 1\r\nT := T + 1\r\n\x1a");
  struct Case {
    const char* keys;  // the sections in their windows, the other one drawn
    int other;         // its window
    int section;
  } cases[] = {
      // DISK opened once, with the library's catalogue, not the
      // demonstration's that the model system started with here.
      {"<Right> <Left> \"t\"", 2, DiskSection},
      {"<Right>", 1, ChoiceSection},
      {"<Right> <Home> \"t\" <Left>", 2, TableSection},
      {"<Right> <Home> \"m\" <Left>", 2, ModelSection},
      {"<Right> <Home> \"v\" <Left>", 2, ValuesSection},
      {"<Right> <Home> \"s\" <Left>", 2, StatusSection},
      {"<Right> <Home> \"g\" <F2> \"T\" <Enter> \"X\" <Enter> <Enter> <Enter> <F1> wait 5 <Left>", 2,
       GraphSection},
  };
  for (const Case& c : cases) {
    EnterModelSystem(SystemPurpose::Demonstration);
    EXPECT_TRUE(Play(c.keys)) << c.keys;
    ASSERT_EQ(Session().sections.OtherSection, c.section) << c.keys;
    ASSERT_EQ(screen::CurrentWindowNumber(), 3 - c.other) << c.keys;
    const std::vector<int> before = WindowPixels(c.other);
    EXPECT_TRUE(Play("<F12> <F12>")) << c.keys;
    EXPECT_EQ(Session().sections.WindowMode, 1) << c.keys;
    EXPECT_TRUE(WindowPixels(c.other) == before) << c.keys;
  }
}

TEST_F(ModelSystem, SectionHelpClosesAtTheNextKeyUnlessItWasAskedToStay) {
  // Alt-F1: the key after it only closes the help.
  EXPECT_TRUE(Play("<Alt-F1> \"g\""));
  EXPECT_FALSE(Session().help.HelpShown);
  EXPECT_EQ(Session().sections.CurrentSection, ChoiceSection);
  // Alt-F7 keeps it open; Alt-F7 or Alt-F1 again closes it.
  EXPECT_TRUE(Play("<Alt-F7>"));
  EXPECT_TRUE(Session().help.HelpShown);
  EXPECT_EQ(Session().help.HelpKey, ScanAltF7);
  EXPECT_TRUE(Play("<Alt-F7> <Alt-F7>"));
  EXPECT_FALSE(Session().help.HelpShown);
  EXPECT_TRUE(Play("<Alt-F7> <Alt-F1>"));
  EXPECT_FALSE(Session().help.HelpShown);
  // Any other key closes it as well.
  EXPECT_TRUE(Play("<Alt-F7> <Right>"));
  EXPECT_FALSE(Session().help.HelpShown);
}

TEST_F(ModelSystem, HelpOpensOverTheHalfTheUserIsNotWorkingIn) {
  EXPECT_TRUE(Play("<Alt-F7>"));
  EXPECT_EQ(screen::Screen().windowTable[4].outerX, (screen::ScreenMaxX() + 1) / 2);
  EXPECT_TRUE(Play("<Right> <Alt-F7>"));
  EXPECT_EQ(screen::Screen().windowTable[4].outerX, 0);
}

TEST_F(ModelSystem, EscapeAsksBeforeLeavingAndWarnsAboutAnUnsavedModel) {
  EXPECT_TRUE(Play("<Esc> \"n\""));
  Session().model.Unsaved = true;
  EXPECT_FALSE(Play("<Esc> shot unsaved-question.png \"J\""));
  EXPECT_TRUE(MatchesFixture("unsaved-question.png", true));
}

TEST_F(ModelSystem, TheKeyLinesFollowTheSectionAndTheMenuListsEverySection) {
  EXPECT_TRUE(Play("\"g\""));
  EXPECT_TRUE(MatchesFixture("graph-key-lines.png"));
  EnterModelSystem(SystemPurpose::Demonstration);
  EXPECT_TRUE(Play(""));
  EXPECT_TRUE(MatchesFixture("model-system.png"));
}

// ANIMATION stands between VÆRDIER and GRAF; Up and Down pass it only in a
// model with an animation text. A in VALG and Alt-A in GRAF open it always.
TEST_F(ModelSystem, TheAnimationTextIsOpenedFromValgAndGrafAndSteppedThroughWhenThereIsOne) {
  struct Case {
    const char* keys;
    bool animation;
    int section;
  } cases[] = {
      {"\"a\"", false, AnimationSection},
      {"\"A\"", true, AnimationSection},
      {"\"g\" <Alt-A>", false, AnimationSection},
      {"\"g\" <Alt-A>", true, AnimationSection},
      {"<Down> <Down> <Down>", false, GraphSection},
      {"<Down> <Down> <Down>", true, AnimationSection},
      {"<Down> <Down> <Down> <Down>", true, GraphSection},
      {"\"g\" <Up>", false, ValuesSection},
      {"\"g\" <Up>", true, AnimationSection},
      {"\"a\" <Up>", false, ValuesSection},
      {"\"a\" <Down>", false, GraphSection},
      {"\"a\" <Home>", true, ChoiceSection},
  };
  for (const Case& c : cases) {
    SetText(Session().model.Animation, c.animation ? "PUNKT 0, 0\r\n\x1a" : "\r\n\x1a");
    EnterModelSystem(SystemPurpose::Demonstration);
    EXPECT_TRUE(Play(c.keys)) << c.keys << c.animation;
    EXPECT_EQ(Session().sections.CurrentSection, c.section) << c.keys << c.animation;
    EXPECT_EQ(screen::CurrentWindowNumber(), 1) << c.keys << c.animation;
  }
}

// The menu is drawn as before until the model has an animation text; a text
// of empty lines is none.
TEST_F(ModelSystem, TheMenuListsAnimationOnlyForAModelWithAnAnimationText) {
  SetText(Session().model.Animation, "  \r\n\r\n\x1a");
  EXPECT_TRUE(Play(""));
  EXPECT_TRUE(MatchesFixture("model-system.png"));
  SetText(Session().model.Animation, "PUNKT 0, 0\r\n\x1a");
  EnterModelSystem(SystemPurpose::Demonstration);
  EXPECT_TRUE(Play(""));
  EXPECT_TRUE(MatchesFixture("model-system-animation.png"));
}

void SetTexts(std::string_view values, std::string_view model) {
  SetText(Session().model.ValuesText, values);
  SetText(Session().model.ModelText, model);
}

TEST_F(ModelSystem, CompilingTellsTheModelsState) {
  CompileModel();
  EXPECT_TRUE(Session().model.Compiled);
  EXPECT_EQ(Session().model.ModelStatus, 1);  // nothing to run

  Session().model.Compiled = false;
  SetTexts("X := 1\r\n\r\n\x1a", "X := X + 1\r\n\x1a");
  CompileModel();
  EXPECT_TRUE(Session().model.Compiled);
  EXPECT_EQ(Session().model.ModelStatus, 0);

  Session().model.Compiled = false;
  SetTexts("X := 1\r\n\x1a", "X := (X + \r\n\x1a");
  CompileModel();
  EXPECT_FALSE(Session().model.Compiled);
  EXPECT_EQ(Session().model.ModelStatus, 2);
}

TEST_F(ModelSystem, ErrorsLeadToTheTextThatHasThem) {
  struct Case {
    const char* values;
    const char* model;
    int other;
    std::uint8_t mode;
    int section;          // after GoToErrors
    std::uint8_t scan;    // a swap to the other window
  } cases[] = {
      {"X := 1\r\n\x1a", "X := (\r\n\x1a", ValuesSection, 1, ModelSection, 0},
      {"X := (\r\n\x1a", "X := 1\r\n\x1a", ModelSection, 1, ValuesSection, 0},
      // MODEL is shown in the other window: go there.
      {"X := 1\r\n\x1a", "X := (\r\n\x1a", ModelSection, 1, GraphSection, ScanLeft},
      // With one window the section changes in place.
      {"X := 1\r\n\x1a", "X := (\r\n\x1a", ModelSection, 2, ModelSection, 0},
  };
  for (const Case& c : cases) {
    SetTexts(c.values, c.model);
    Session().sections.CurrentSection = GraphSection;
    Session().sections.OtherSection = c.other;
    Session().sections.WindowMode = c.mode;
    Session().model.ShowErrorsOnEntry = false;
    CompileModel();
    GoToErrors();
    EXPECT_TRUE(Session().model.ShowErrorsOnEntry);
    EXPECT_EQ(Session().sections.CurrentSection, c.section) << c.values << c.model;
    if (c.scan) {
      EXPECT_EQ(Session().key.LastChar, 0);
      EXPECT_EQ(Session().key.LastScan, c.scan);
    } else {
      EXPECT_EQ(Session().key.LastChar, 32);
    }
  }
}

TEST_F(ModelSystem, AnAnimationTextIsCheckedAgainstTheModelLeavingNothingInItsArena) {
  SetTexts("X := 1\r\n\x1a", "X := X + 1\r\n\x1a");
  SetText(Session().model.Animation, "PUNKT X, 0\r\nKUGLE 0, Y, 1\r\n\x1a");
  // The model is compiled first.
  std::vector<lang::AnimationError> errors = CheckAnimation();
  EXPECT_TRUE(Session().model.Compiled);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].line, 2);
  EXPECT_EQ(errors[0].column, 10);
  const std::size_t used = platform::HeapUsed(TheRun().model.arena);
  errors = CheckAnimation();
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(platform::HeapUsed(TheRun().model.arena), used);

  // No model, or one with errors: nothing to check against.
  SetTexts("\r\n\x1a", "\r\n\x1a");
  Session().model.Compiled = false;
  EXPECT_TRUE(CheckAnimation().empty());
  SetTexts("X := 1\r\n\x1a", "X := (\r\n\x1a");
  Session().model.Compiled = false;
  Session().model.ModelStatus = screen::NoMessage;
  EXPECT_TRUE(CheckAnimation().empty());
  EXPECT_FALSE(Session().model.Compiled);
  EXPECT_EQ(Session().model.ModelStatus, screen::NoMessage);
}

TEST_F(ModelSystem, AQuestionTakesOneKeyOrALineAndLeavesNoScanCodeBehind) {
  std::string answer;
  Keys("<F1> \"x\"");
  AskLine(answer, 3, 2, 3, "Sp\x9brgsm\x86l ?", true, true);
  EXPECT_EQ(Session().input.lastChar, 0);
  EXPECT_EQ(Session().input.lastScan, ScanF1);
  AskLine(answer, 3, 2, 3, "Sp\x9brgsm\x86l ?", true, true);
  EXPECT_EQ(answer, "x");

  // The first typed key replaces the offered text; the answer is cut to
  // its length.
  answer = "gammel";
  Keys("\"fald-og-mere-tekst\" <Enter>");
  AskLine(answer, 1, 2, 15, "Navn :", false, true);
  EXPECT_EQ(answer, "fald-og-mere-te");
  EXPECT_EQ(Session().input.lastChar, 13);
  EXPECT_EQ(screen::CurrentWindowNumber(), 1);
}

TEST_F(WorkbenchTest, HelpSectionsAreReadFromTheHomeDirectoryAndCutToTheTable) {
  std::vector<std::string> lines = {"//1", "en", "//", "//2", "\x10 pil og \x10 ikke", std::string(70, 'x')};
  for (int i = 0; i < 30; ++i) lines.push_back("linje " + std::to_string(i));
  lines.push_back("//");
  platform::WriteTextLines("proeve.hlp", lines);
  EXPECT_EQ(ReadHelpSection("proeve.1"), 1);
  EXPECT_EQ(Session().help.HelpLines[0], "en");
  ClearHelpLines();
  EXPECT_EQ(ReadHelpSection("PROEVE.2"), HelpLineCount);
  EXPECT_EQ(Session().help.HelpLines[0], "\x1a pil og \x10 ikke");
  EXPECT_EQ(Session().help.HelpLines[1], std::string(50, 'x'));
  EXPECT_EQ(Session().help.HelpLines[22], "linje 20");
  EXPECT_EQ(ReadHelpSection("proeve.3"), 0);
  EXPECT_EQ(ReadHelpSection("mangler.0"), 0);
}

}  // namespace
}  // namespace vimra::workbench
