/*
 * Exercises what the user is told when something is wrong: the wording of a message, the rows of
 * the compile-error list, the message window and the status page. The first tests call
 * PrepareMessageLines and ErrorListRows directly, with no screen involved. The StatusPage tests
 * then go through ModelStatus: a code is set there or left by CompileModel, ErrorMessage reports
 * it, and StatusMessage and the drawn page must agree with what is left. Keys are queued before
 * the call that reads them, and whether RunsOut is true tells if the code still wanted another
 * key.
 */
#include "workbench/status_view.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/step_driver.h"
#include "graphics/bgi/graphics.h"
#include "graphics/png.h"
#include "screen/screen_state.h"
#include "screen/windows.h"
#include "settings/graphics_startup.h"
#include "settings/settings_file.h"
#include "workbench/error_display.h"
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

using testing::WorkbenchTest;

// One expected error in short form, without the link to the next record, which ErrorList fills in.
struct Error {
  int line, column;
  const char* message;
};

// A compile-error list as the compiler leaves it: the errors, then one
// unfilled record.
std::vector<lang::CompileError> ErrorList(std::initializer_list<Error> errors) {
  // Sized once and never grown, because the records point at each other inside this storage; a
  // push_back later could move them and leave every link dangling. Handing the vector on by move
  // keeps the storage and so the links.
  std::vector<lang::CompileError> list(errors.size() + 1);
  std::size_t i = 0;
  for (const Error& e : errors) {
    list[i].line = static_cast<std::uint16_t>(e.line);
    list[i].column = static_cast<std::uint16_t>(e.column);
    list[i].message.Assign(e.message);
    // The last error also gets a successor, the unfilled record, so a reader has to stop at that
    // record and not count on a null link after the last error. An empty list is that one record
    // alone.
    list[i].next = &list[i + 1];
    ++i;
  }
  return list;
}

TEST(ErrorMessageLines, AMessageStandsBetweenEmptyLinesAboveThePrompt) {
  const testing::OwnSession session;
  const std::string prompt = "  Tryk en taste.";
  struct Case {
    // A run-time fault has its number in the high byte: 0x0500 is fault 5 and 0x2700 is fault 39.
    // Other codes, such as 13, are small plain numbers.
    std::uint16_t code;
    // The 0x6400 message would take 46 characters with its leading blank, so it breaks before the
    // word that would pass 38, and the first line ends at 32.
    std::vector<std::string> lines;
  } cases[] = {
      {0x0500, {"", " Division med 0.", "", prompt, ""}},
      // A run-time code with a low byte is no run-time code.
      {0x0505, {"", " Illegal fejl. Kontakt programm\x9bren.", "", prompt, ""}},
      {0x1000, {"", " Overl\x9b" "b i beregningerne (+).", "", prompt, ""}},
      {0x2700, {"", " Konverteringsfejl (operator).", " Kontakt programm\x9bren.", "", prompt, ""}},
      {13, {"", " Kan ikke sammens\x91tte linjerne -", " linjen over er for lang.", "", prompt, ""}},
      // Longer than the help window's 38 characters: broken at a blank.
      {0x6400, {"", " Illegal beregningsfejl. Kontakt", " programm\x9bren.", "", prompt, ""}},
      {0x2c00, {"", " Et skridt bliver aldrig f\x91rdigt", " (uendelig l\x9bkke?).", "", prompt, ""}},
  };
  for (const Case& c : cases) {
    // Lines of an earlier help must not show through.
    for (int i = 0; i < HelpLineCount; ++i) SetHelpLine(i, "gammel");
    // The count includes the empty lines and the prompt: a message of one line gives 5, one of two
    // lines gives 6.
    ASSERT_EQ(PrepareMessageLines(c.code), static_cast<int>(c.lines.size())) << std::hex << c.code;
    for (std::size_t i = 0; i < Session().help.HelpLines.size(); ++i)
      EXPECT_EQ(Session().help.HelpLines[i], i < c.lines.size() ? c.lines[i] : "")
          << std::hex << c.code << ": line " << i;
  }
}

// The expected rows follow from simple sums. A message goes left of its caret if column - length -
// 1 is at least 1: "Fejl a" at column 8 starts at 1. Otherwise it goes right if column + length +
// 1 is at most width - 2: "abcd" at width 10 fits from column 3 (8) but not from column 4 (9).
// Failing both, the caret stands alone and the message is broken into rows of at most width - 2
// characters.
TEST(ErrorListRows, EachFaultyLineOnceAndACaretUnderEveryFaultyColumn) {
  TextBuffer text{};
  SetText(text, "X := (1 +\r\nY := 2\r\nZ := * 3\r\n\x1a");
  struct Case {
    const char* what;
    std::vector<lang::CompileError> list;
    // Rows run from firstRow up to but not including height, so 2 and 6 leave four. A source line
    // is only started if a row for its error fits below it: with 2 and 5 the second faulty line is
    // dropped although row 4 is free.
    int width, firstRow, height;
    // Columns count from 1. Source lines are cut at the full width, error rows at column width -
    // 2, which is why "abcdef ^" from column 2 loses its caret at width 10, and why an error at
    // column 50 of a 40-wide window leaves an empty row.
    std::vector<std::pair<int, std::string>> rows;  // column, text
  } cases[] = {
      {"two errors in one line",
       ErrorList({{1, 8, "Fejl a"}, {1, 10, "Fejl b"}}), 40, 2, 30,
       {{1, "X := (1 +"}, {1, "Fejl a ^"}, {3, "Fejl b ^"}}},
      {"no room left of the caret",
       ErrorList({{2, 3, "abcdefghijklmnopqrst"}}), 40, 2, 30,
       {{1, "Y := 2"}, {3, "^ abcdefghijklmnopqrst"}}},
      // Just room for the message and a blank left of the caret.
      {"the boundary of the two sides",
       ErrorList({{1, 4, "abc"}, {1, 5, "abc"}}), 40, 2, 30,
       {{1, "X := (1 +"}, {4, "^ abc"}, {1, "abc ^"}}},
      {"a line skipped",
       ErrorList({{1, 1, "a"}, {3, 6, "b"}}), 40, 2, 30,
       {{1, "X := (1 +"}, {1, "^ a"}, {1, "Z := * 3"}, {4, "b ^"}}},
      {"no room on either side: the message whole on the rows below",
       ErrorList({{1, 3, "Skridtl\x91ngde i FOR-l\x9bkke = 0."}, {3, 2, "ab"}}), 16, 2, 30,
       {{1, "X := (1 +"}, {3, "^"}, {1, "Skridtl\x91ngde i"}, {1, "FOR-l\x9bkke = 0."},
        {1, "Z := * 3"}, {2, "^ ab"}}},
      {"a word longer than a row, and the window full",
       ErrorList({{1, 3, "abcdefghijklmn opq rs"}}), 8, 2, 6,
       {{1, "X := (1 "}, {3, "^"}, {1, "abcdef"}, {1, "ghijkl"}}},
      {"just room right of the caret",
       ErrorList({{1, 3, "abcd"}, {1, 4, "abcd"}}), 10, 2, 30,
       {{1, "X := (1 +"}, {3, "^ abcd"}, {4, "^"}, {1, "abcd"}}},
      {"cut at the window's edge, caret to the left",
       ErrorList({{1, 9, "abcdef"}}), 10, 2, 30,
       {{1, "X := (1 +"}, {2, "abcdef "}}},
      {"a column past the edge",
       ErrorList({{1, 50, "a"}, {1, 3, "abc"}}), 40, 2, 30,
       {{1, "X := (1 +"}, {48, ""}, {3, "^ abc"}}},
      {"the window full",
       ErrorList({{1, 1, "a"}, {2, 1, "b"}}), 40, 2, 5,
       {{1, "X := (1 +"}, {1, "^ a"}}},
      {"no room at all", ErrorList({{1, 1, "a"}}), 40, 4, 5, {}},
      {"a line beyond the text",
       ErrorList({{9, 1, "slut"}}), 40, 2, 30,
       {{1, ""}, {1, "^ slut"}}},
      {"no errors", ErrorList({}), 40, 2, 30, {}},
  };
  for (const Case& c : cases) {
    const std::vector<ErrorRow> rows = ErrorListRows(text, c.list.data(), c.width, c.firstRow, c.height);
    // Fatal on a mismatch, since the loop below indexes both lists by the same count.
    ASSERT_EQ(rows.size(), c.rows.size()) << c.what;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].column, c.rows[i].first) << c.what << ": row " << i;
      EXPECT_EQ(rows[i].text, c.rows[i].second) << c.what << ": row " << i;
    }
  }
  // A null list is a different case from the empty one in the table, which still has its unfilled
  // record.
  EXPECT_TRUE(ErrorListRows(text, nullptr, 40, 2, 30).empty());
}

TEST(ErrorListRows, ATextWithoutItsEndMarkIsReadNoFurtherThanItsBuffer) {
  TextBuffer text;
  text.fill('x');
  const std::vector<lang::CompileError> list = ErrorList({{1, 1, "a"}, {2, 1, "b"}});
  const std::vector<ErrorRow> rows = ErrorListRows(text, list.data(), 80, 2, 30);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].text, std::string(80, 'x'));
  EXPECT_EQ(rows[2].text, "");
}

class StatusPage : public WorkbenchTest {
 protected:
  // The texts form a model that compiles and are in place before the model system is entered;
  // tests that need errors or an integration replace them.
  void SetUp() override {
    WorkbenchTest::SetUp();
    SetText(Session().model.ValuesText, "T := 0\r\nX := 1\r\nV := 2\r\n\x1a");
    SetText(Session().model.ModelText, "X := X + V\r\nT := T + 1\r\n\x1a");
    EnterModelSystem(SystemPurpose::Demonstration);
  }

  // Pictures start from a black screen, so that nothing an earlier test
  // left shows through where the model system draws nothing.
  static void ClearScreen() {
    screen::SelectWindow(5, false);
    screen::ClearWindow(3);
  }

  // The status page drawn as the model system draws a section, with the
  // model compiled and the status as it stands.
  static std::vector<std::uint8_t> Page() {
    EnterModelSystem(SystemPurpose::Demonstration);
    // Set after EnterModelSystem, which starts in ChoiceSection.
    Session().sections.CurrentSection = StatusSection;
    // Opening the status page with an uncompiled model compiles it, and that would overwrite the
    // ModelStatus the caller wants to see drawn.
    Session().model.Compiled = true;
    // No keys are queued here: called with true the loop returns by itself, where the calls with
    // false go on until RunsOut ends them.
    ModelSystemLoop(true);
    Shot("status-page.png");
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE(platform::ReadPng("status-page.png", width, height, pixels));
    return pixels;
  }
};

TEST_F(StatusPage, AMessageWaitsForOneKeyAndClearsTheStatusItReports) {
  struct Case {
    std::uint16_t code;
    std::uint16_t statusAfter;
    int lines;
  } cases[] = {
      {0x0500, 0, 5},
      {0x2700, 0, 6},  // fault 39: two lines of message
      {3, 0, 5},
      {1, 1, 5},       // no model is still no model
  };
  for (const Case& c : cases) {
    Session().model.ModelStatus = c.code;
    Keys("<F5>");
    // False means ErrorMessage came back after the single queued key; had it asked for a second
    // one, the keys would have run out.
    EXPECT_FALSE(RunsOut([&] { ErrorMessage(c.code); })) << std::hex << c.code;
    EXPECT_EQ(Session().model.ModelStatus, c.statusAfter) << std::hex << c.code;
    EXPECT_FALSE(Session().help.HelpShown) << std::hex << c.code;
    EXPECT_FALSE(Session().key.KeyPending) << std::hex << c.code;
    // The window keeps its last size after closing, so its height still tells how many lines the
    // message had.
    EXPECT_EQ(screen::Screen().windowTable[4].outerHeight, c.lines * screen::Screen().cellHeight + 13)
        << std::hex << c.code;
  }
  // Code 0 reads no key and shows nothing.
  Session().model.ModelStatus = 0;
  // With nothing queued, reading even one key would make RunsOut true.
  Keys("");
  EXPECT_FALSE(RunsOut([] { ErrorMessage(0); }));
  EXPECT_FALSE(Session().help.HelpShown);
}

TEST_F(StatusPage, AMessageIsShownOverAHelpWindowThatStaysOpen) {
  // A help left open with no help key of its own: the message must not
  // take itself for the key that closes it.
  Session().key.LastChar = 32;
  // A last key without a scan code is what leaves HelpKey at 0 below.
  Session().key.LastScan = 0;
  SetHelpLine(0, "Hj\x91lp");
  ShowHelp("1", true);
  ASSERT_TRUE(Session().help.HelpShown);
  ASSERT_EQ(Session().help.HelpKey, 0);
  Keys("<Space>");
  EXPECT_FALSE(RunsOut([] { ErrorMessage(0x0500); }));
  EXPECT_FALSE(Session().help.HelpShown);
  // Five lines high, the size of the message, which shows that window 4 was redrawn for it and not
  // just closed.
  EXPECT_EQ(screen::Screen().windowTable[4].outerHeight, 5 * screen::Screen().cellHeight + 13);
}

TEST_F(StatusPage, AfterARunTimeFaultIsShownThePageHasNoMessage) {
  CompileModel();
  ASSERT_TRUE(Session().model.Compiled);
  Session().model.ModelStatus = 0;
  const std::vector<std::uint8_t> clean = Page();
  Session().model.ModelStatus = 0x0500;
  const std::vector<std::uint8_t> unshown = Page();
  EXPECT_NE(unshown, clean);
  // A fault still standing in ModelStatus is worded differently here from ErrorMessage's own text;
  // once ErrorMessage has cleared it, the page must match the clean one pixel for pixel.
  EXPECT_EQ(StatusMessage(Session().model.ModelStatus), "Program-fejl, kontakt programm\x9bren.");
  Keys("<Space>");
  ErrorMessage(Session().model.ModelStatus);
  EXPECT_EQ(StatusMessage(Session().model.ModelStatus), "Ingen status meddelelser.");
  EXPECT_EQ(Page(), clean);
}

TEST_F(StatusPage, ShowsItsOwnCompileErrorsAndStays) {
  SetText(Session().model.ModelText, "X := (X + \r\n\x1a");
  Keys("\"s\"");
  EXPECT_TRUE(RunsOut([] { ModelSystemLoop(false); }));
  EXPECT_EQ(Session().model.ModelStatus, 2);
  EXPECT_EQ(Session().sections.CurrentSection, StatusSection);
  // GoToErrors would have set this flag, so false shows that the user was not sent on to the
  // faulty text.
  EXPECT_FALSE(Session().model.ShowErrorsOnEntry);
  EXPECT_FALSE(Session().help.HelpShown);
}

TEST_F(StatusPage, CompileErrorsOpenAWindowThatStaysAndTheKeyIsTheCallers) {
  SetText(Session().model.ValuesText, "T := 0\r\nX := 1 +\r\n\x1a");
  SetText(Session().model.ModelText, "X := X + * V ) (\r\nT := T + 1\r\n  V := SIN(X, T) + 1\r\n\x1a");
  // Column 9 is just past the 8 characters of "X := 1 +", where the missing operand would begin.
  std::vector<lang::CompileError> values = ErrorList({{2, 9, "Udtryk mangler."}});
  std::vector<lang::CompileError> model =
      ErrorList({{1, 10, "Uventet tegn."}, {1, 14, "Linjen slutter ikke her."}, {3, 17, ") mangler."}});
  Session().model.ValuesErrors = values.data();
  Session().model.ModelErrors = model.data();
  Session().model.ModelStatus = 2;
  ClearScreen();
  EnterModelSystem(SystemPurpose::Demonstration);
  Keys("<F5>");
  ErrorMessage(screen::CompileErrorList);
  EXPECT_TRUE(Session().help.HelpShown);
  EXPECT_EQ(Session().model.ModelStatus, 2);
  // Unlike a run-time message, the error list does not use up the key that ends the wait: F5 is
  // still pending for the caller.
  EXPECT_TRUE(Session().key.KeyPending);
  EXPECT_EQ(Session().key.LastScan, ScanF5);
  EXPECT_EQ(screen::CurrentWindowNumber(), 1);
  EXPECT_TRUE(MatchesFixture("compile-errors.png"));
  CloseHelp();

  // On entry to the editor the text is edited under the errors at once.
  Session().model.ShowErrorsOnEntry = true;
  // With ShowErrorsOnEntry set no key may be waited for, so an empty queue must be enough.
  Keys("");
  EXPECT_FALSE(RunsOut([] { ErrorMessage(screen::CompileErrorList); }));
  EXPECT_TRUE(Session().help.HelpShown);
  CloseHelp();
  // The lists are local vectors; the session must not keep pointers to them after the test.
  Session().model.ValuesErrors = Session().model.ModelErrors = nullptr;
}

TEST_F(StatusPage, NamesTheMethodTheModelsIntegrationUses) {
  SetText(Session().model.ValuesText, "T := 0\r\nDT := 0.1\r\nX := 1\r\nV := 0\r\n\x1a");
  struct Case {
    const char* model;
    std::uint8_t flags;  // the run's method as the settings or a method statement left it
    const char* shown;
  } cases[] = {
      {"X, V := RK4(V, -X, T)\r\nT := T + DT\r\n\x1a", 0x00, "RK4"},
      {"X, V := RK2(V, -X, T)\r\nT := T + DT\r\n\x1a", 0x20, "RK2"},
      {"X, V := INTEGRATE(V, -X, T)\r\nT := T + DT\r\n\x1a", 0x10, "RK2"},
      {"X, V := INTEGRATE(V, -X, T)\r\nT := T + DT\r\n\x1a", 0x00, "Euler"},
      // Inside a branch, and in a function the model calls.
      {"IF T < 5 THEN\r\nX, V := EULER(V, -X, T)\r\nENDIF\r\nT := T + DT\r\n\x1a", 0x20, "Euler"},
      {"FUNC F\r\nX, V := RK4(V, -X, T)\r\nRETURN 0\r\nENDFUNC\r\nY := F\r\nT := T + DT\r\n\x1a", 0x00, "RK4"},
      {"X := X + V\r\nT := T + DT\r\n\x1a", 0x20, "RK4"},
  };
  for (const Case& c : cases) {
    SetText(Session().model.ModelText, c.model);
    CompileModel();
    ASSERT_TRUE(Session().model.Compiled) << c.model;
    // Set after compiling, so that the table decides the method. A method named in the model wins
    // over the flags, while INTEGRATE follows them: 0x10 shows RK2 and 0x00 Euler. Without any
    // integration the flags alone decide, 0x20 giving RK4.
    workbench::TheRun().current.flags = c.flags;
    EXPECT_EQ(IntegrationShown(), c.shown) << c.model;
  }
  // A model with errors has no integration to go by.
  SetText(Session().model.ModelText, "X, V := RK4(V, -X, T)\r\nT := \r\n\x1a");
  Session().model.Compiled = false;  // as an edit leaves it
  CompileModel();
  workbench::TheRun().current.flags = 0x10;
  // The text names RK4 but does not compile, so the answer comes from the flags.
  EXPECT_EQ(IntegrationShown(), "RK2");
  // TheRun outlives this function, so the flags are put back.
  workbench::TheRun().current.flags = 0;
}

TEST_F(StatusPage, ShowsThePaceOfTheNextRunAndPlusAndMinusChangeIt) {
  SetText(Session().model.ValuesText, "T := 0\r\nDT := 0.1\r\nX := 1\r\nV := 0\r\n\x1a");
  SetText(Session().model.ModelText, "X, V := RK4(V, -X, T)\r\nT := T + DT\r\n\x1a");
  Session().model.ModelName = "SVING";
  Session().viewSettings.xName.Assign("T");
  Session().viewSettings.yNames[0].Assign("X");
  settings::Settings().pace = 100;
  ClearScreen();
  EnterModelSystem(SystemPurpose::Demonstration);
  // The picture is taken before the first plus, at pace 100. Two steps up and one down leave a net
  // step up, to 200; the minus comes after the variable choice is closed, so it also shows that
  // the page takes its keys again.
  Keys("\"s\" shot status-pace.png \"+\" \"+\" <F2> <Esc> <Esc> <Esc> <Esc> \"-\"");
  EXPECT_TRUE(RunsOut([] { ModelSystemLoop(false); }));
  EXPECT_TRUE(MatchesFixture("status-pace.png", true));
  EXPECT_EQ(settings::Settings().pace, 200);
  // After the variable choice has written the key lines again.
  const std::vector<std::uint8_t> before = platform::bgi::Screen().pixels;
  ShowPaceHint();
  // Drawing the hint once more changes no pixel only if it was already on the screen.
  EXPECT_TRUE(platform::bgi::Screen().pixels == before);
}

TEST_F(StatusPage, OverTheWholeWidthTheCurvesShowTheirColourNames) {
  CompileModel();
  ASSERT_TRUE(Session().model.Compiled);
  Session().model.ModelName = "FALD";
  workbench::TheRun().current.flags = 0x20;
  Session().viewSettings.xName.Assign("T");
  Session().viewSettings.yNames[0].Assign("X");
  Session().viewSettings.yNames[1].Assign("Hastighed");
  Session().viewSettings.yMin[0] = platform::Real6::FromInt(-5);
  Session().viewSettings.yMax[1] = platform::Real6::FromDouble(0.0001);
  ClearScreen();
  EnterModelSystem(SystemPurpose::Demonstration);
  Session().model.Compiled = true;
  // The shot is of the colour choice on curve 1, its colour stepped once.
  Keys("\"s\" <F12> <F1> <Right>");
  // The keys run out inside the colour choice, so the picture shows it still open.
  EXPECT_TRUE(RunsOut([] { ModelSystemLoop(false); }));
  EXPECT_TRUE(MatchesFixture("status-colours.png"));
  workbench::TheRun().current.flags = 0;
}

}  // namespace
}  // namespace vimra::workbench
