#include "workbench/table_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/step_driver.h"
#include "graphics/bgi/graphics.h"
#include "platform/dos.h"
#include "platform/real6.h"
#include "screen/number_format.h"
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

using testing::WorkbenchTest;

// A model whose values are easy to read off the table: T counts the steps,
// X grows by V, event 3 adds 99 to V, and the table D has elements for
// steps 2 to 4 only.
class TableViewSection : public WorkbenchTest {
 protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    platform::WriteTextLines("hjaelp.hlp", {"//4", " Hj\x91lp til TABEL.", "//"});
    SetText(Session().model.ValuesText,
            "T := 0\r\nX := 0\r\nV := 1\r\nD := ARRAY(10, 20, 30)\r\nH3: V := V + 99\r\n\x1a");
    SetText(Session().model.ModelText, "T := T + 1\r\nX := X + V\r\n\x1a");
    Session().viewSettings.xName.Assign("T");
    Session().viewSettings.yNames[0].Assign("X");
    Session().viewSettings.yNames[1].Assign("V");
    Session().viewSettings.yNames[2].Assign("D");
    // Nothing an earlier case drew may show through in a picture.
    screen::SelectWindow(5, false);
    screen::ClearWindow(3);
    Enter();
  }

  static void Enter() {
    EnterModelSystem(SystemPurpose::Demonstration);
    // The catalogue in the other window lists whatever files the cases
    // left behind; the pictures are of the table.
    screen::SelectWindow(2, true);
    screen::ClearWindow(1);
    screen::SelectWindow(1, true);
  }

  // Plays the keys in the model system from the section menu, or from the
  // section the last keys left open, until they run out.
  static bool Play(std::string_view keys) {
    Keys(keys);
    Session().key.LastChar = 32;
    Session().key.LastScan = 0;
    return RunsOut([] { ModelSystemLoop(false); });
  }

  static int LastRow() { return views::LastTableRow(screen::WindowHeight(), screen::Screen().cellHeight); }
  static views::TableLayout Layout() {
    return views::TableLayoutFor(screen::WindowWidth(), Session().sections.WindowMode, Session().help.HelpShown);
  }

  // Whether the text stands centred at that pixel of the current window in
  // that colour: writing it there once more changes no pixel.
  static bool Reads(int x, int y, std::string_view text, int colour) {
    const std::vector<std::uint8_t> before = platform::bgi::Screen().pixels;
    screen::SetForeground(colour);
    screen::SetTextSize(1, 1);
    screen::WriteTextAt(x, y, text);
    screen::ResetTextStyle();
    screen::SetForeground(settings::TextColour());
    return platform::bgi::Screen().pixels == before;
  }

  // curve 0: the x column's text colour.
  static int ColourOf(int curve) { return curve == 0 ? settings::TextColour() : settings::GraphColour(curve); }
  static bool CellReads(int column, int row, std::string_view text, int curve) {
    return Reads(views::ColumnCentre(Layout(), column, screen::Screen().cellWidth), views::RowPixel(row, screen::Screen().cellHeight),
                 text, ColourOf(curve));
  }
  static bool CellHolds(int column, int row, double value, int curve) {
    return CellReads(column, row, screen::FormatReal(platform::Real6::FromDouble(value), 10, 3), curve);
  }
  static bool CellEmpty(int column, int row) { return CellReads(column, row, screen::Blanks(10), 0); }
  static bool HeadReads(int column, std::string_view name, int curve) {
    return Reads(views::ColumnCentre(Layout(), column, screen::Screen().cellWidth), 7, name, ColourOf(curve));
  }
  static bool MessageReads(std::string_view text) {
    return Reads(Layout().centre, screen::WindowHeight() - 6, text, settings::TextColour());
  }

  static int MarksSet() {
    int n = 0;
    for (std::uint8_t mark : Session().table.eventMarks) n += mark != NoEvent;
    return n;
  }
};

TEST_F(TableViewSection, TheFirstPageShowsTheStartStateAnEmptyRowAndThenOneStepARow) {
  EXPECT_TRUE(Play("\"t\" <F1>"));
  ASSERT_EQ(Session().sections.CurrentSection, TableSection);
  EXPECT_TRUE(Session().table.pageShown);
  const int last = LastRow();
  EXPECT_TRUE(HeadReads(0, "T", 0));
  EXPECT_TRUE(HeadReads(1, "X", 1));
  EXPECT_TRUE(CellHolds(0, 3, 0, 0));
  EXPECT_TRUE(CellHolds(1, 3, 0, 1));
  EXPECT_TRUE(CellEmpty(0, 4));
  EXPECT_TRUE(CellEmpty(1, 4));
  // Row r shows step r - 3, where T is r - 4.
  for (int row = 5; row <= last; ++row) {
    EXPECT_TRUE(CellHolds(0, row, row - 4, 0)) << row;
    EXPECT_TRUE(CellHolds(1, row, row - 4, 1)) << row;
  }
  // The step after the last row waits for the next page.
  EXPECT_EQ(workbench::TheRun().stepNumber, last - 2);
  EXPECT_TRUE(MessageReads("Tryk MELLEMRUM for n\x91ste side."));
  EXPECT_TRUE(MatchesFixture("table-first-page.png"));
}

TEST_F(TableViewSection, SpaceGoesOnWithTheNextStepsOnlyWhileAPageIsShown) {
  EXPECT_TRUE(Play("\"t\" <F1> wait 0.01 <Space>"));
  const int last = LastRow();
  // Every row of a later page is a step, from where the first page ended.
  for (int row = views::FirstTableRow; row <= last; ++row) EXPECT_TRUE(CellHolds(0, row, last - 3 + row - 3, 0)) << row;
  EXPECT_EQ(workbench::TheRun().stepNumber, 2 * (last - 2));
  EXPECT_TRUE(Session().table.pageShown);

  // Any other key ends the page's turn: SPACE then does nothing until F1.
  struct Case {
    const char* keys;
    bool rowsLeft;
  } cases[] = {
      {"<F1> wait 0.01 <F7> <Space>", false},  // and the rows are blank
      {"<F1> wait 0.01 \"x\" <Space>", true},
      {"<F1> wait 0.01 <End> <Space>", true},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Play(c.keys)) << c.keys;
    EXPECT_EQ(workbench::TheRun().stepNumber, last - 2) << c.keys;
    EXPECT_FALSE(Session().table.pageShown) << c.keys;
    EXPECT_EQ(CellHolds(0, 5, 1, 0), c.rowsLeft) << c.keys;
    EXPECT_EQ(CellEmpty(0, last), !c.rowsLeft) << c.keys;
  }
  // Entering the section shows no page, so SPACE has none to go on with.
  EXPECT_TRUE(Play("<Space>"));
  EXPECT_EQ(workbench::TheRun().stepNumber, last - 2);
}

TEST_F(TableViewSection, AnEventOnARowIsFiredAgainThereWhenThePageIsShownForAnotherCurve) {
  // Rows 3, 5, 6 and 7 each take one of the keys typed ahead; row 8 takes H.
  const std::string eventOnRow8 = "<F1> \"x\" \"x\" \"x\" \"x\" \"h\" \"3\"";
  EXPECT_TRUE(Play("\"t\" " + eventOnRow8));
  EXPECT_EQ(Session().table.eventMarks[8], 3);
  EXPECT_EQ(MarksSet(), 1);
  // Row 8 shows step 5; the event changes step 6 (row 9), and X grows by
  // 100 from step 7 on.
  EXPECT_TRUE(CellHolds(1, 8, 4, 1));
  EXPECT_TRUE(CellHolds(1, 9, 5, 1));
  EXPECT_TRUE(CellHolds(1, 10, 105, 1));
  const std::int32_t pageEnd = workbench::TheRun().stepNumber;
  const double xAtPageEnd = workbench::TheRun().current.values[engine::FindVariable(workbench::TheRun(), "X")].ToDouble();

  // The same page for V, the event fired again at row 8; then back to X.
  EXPECT_TRUE(Play(eventOnRow8 + " wait 0.01 <Ctrl-Right> shot table-event-redrawn.png <Ctrl-Left>"));
  EXPECT_TRUE(MatchesFixture("table-event-redrawn.png", true)) << "V from 1 to 100 after row 8";
  EXPECT_EQ(Session().sections.CurrentCurve, 1);
  EXPECT_EQ(Session().table.eventMarks[8], 3);
  EXPECT_EQ(MarksSet(), 1);
  EXPECT_TRUE(Session().table.pageShown);
  EXPECT_EQ(workbench::TheRun().stepNumber, pageEnd);
  EXPECT_EQ(workbench::TheRun().current.values[engine::FindVariable(workbench::TheRun(), "X")].ToDouble(), xAtPageEnd);
  EXPECT_TRUE(HeadReads(1, "X", 1));
  EXPECT_TRUE(CellHolds(1, 9, 5, 1));
  EXPECT_TRUE(CellHolds(1, 10, 105, 1));
  EXPECT_TRUE(MessageReads("Tryk MELLEMRUM for n\x91ste side."));

  // A later page clears the marks it passes, so a redraw of it fires
  // nothing: V stays 100.
  EXPECT_TRUE(Play(eventOnRow8 + " wait 0.01 <Space> wait 0.01 <Ctrl-Right>"));
  EXPECT_EQ(MarksSet(), 0);
  EXPECT_TRUE(HeadReads(1, "V", 2));
  EXPECT_TRUE(CellHolds(1, views::FirstTableRow, 100, 2));
  EXPECT_TRUE(CellHolds(1, LastRow(), 100, 2));
}

TEST_F(TableViewSection, KeysOtherThanHTypedWhileAPageFillsAreDropped) {
  // ESC would leave the section, F7 blank the rows, Ctrl-Right change the
  // curve; ESC after H gives up the event.
  EXPECT_TRUE(Play("\"t\" <F1> <Esc> <F7> <Ctrl-Right> \"H\" <Esc> wait 0.01 <Space>"));
  EXPECT_EQ(Session().sections.CurrentSection, TableSection);
  EXPECT_EQ(Session().sections.CurrentCurve, 1);
  EXPECT_EQ(MarksSet(), 0);
  EXPECT_EQ(workbench::TheRun().stepNumber, 2 * (LastRow() - 2));
  EXPECT_TRUE(CellHolds(1, views::FirstTableRow, LastRow() - 3, 1));
}

TEST_F(TableViewSection, AtItsPaceAnEventTypedAfterAWaitLandsOnTheRowOfThatStep) {
  settings::Settings().pace = 100;
  // A tenth of a second: ten rows after the start, on row 13 (step 10),
  // whose step 11 the event changes.
  EXPECT_TRUE(Play("\"t\" <F1> wait 0.1 \"h\" \"3\" wait 10"));
  EXPECT_EQ(Session().table.eventMarks[13], 3);
  EXPECT_EQ(MarksSet(), 1);
  EXPECT_TRUE(CellHolds(1, 13, 9, 1));
  EXPECT_TRUE(CellHolds(1, 14, 10, 1));
  EXPECT_TRUE(CellHolds(1, 15, 110, 1));
  EXPECT_TRUE(MessageReads("Tryk MELLEMRUM for n\x91ste side."));
}

TEST_F(TableViewSection, TheStripShowsThePaceOfTheNextPageAndPlusAndMinusChangeIt) {
  const auto stripShowsHint = [] {
    const std::vector<std::uint8_t> before = platform::bgi::Screen().pixels;
    ShowPaceHint();
    return platform::bgi::Screen().pixels == before;
  };
  struct Case {
    const char* keys;
    std::int32_t paceAfter;
    bool pageWaits;  // for SPACE
  } cases[] = {
      {"\"t\"", 100, false},
      {"\"t\" \"-\"", 50, false},
      // A page that waits for SPACE still does, and the next goes at the
      // new pace.
      {"\"t\" <F1> wait 10 \"+\"", 200, true},
  };
  for (const Case& c : cases) {
    settings::Settings().pace = 100;
    EXPECT_TRUE(Play(c.keys)) << c.keys;
    EXPECT_EQ(settings::Settings().pace, c.paceAfter) << c.keys;
    EXPECT_TRUE(stripShowsHint()) << c.keys;
    EXPECT_EQ(Session().table.pageShown, c.pageWaits) << c.keys;
    if (c.pageWaits) {
      EXPECT_TRUE(MessageReads("Tryk MELLEMRUM for n\x91ste side.")) << c.keys;
    }
  }
}

TEST_F(TableViewSection, OverTheWholeWidthAllThreeCurvesStandBesideX) {
  EXPECT_TRUE(Play("<F12> \"t\" <F1>"));
  ASSERT_EQ(Layout().columns, 4);
  EXPECT_TRUE(HeadReads(0, "T", 0));
  EXPECT_TRUE(HeadReads(1, "X", 1));
  EXPECT_TRUE(HeadReads(2, "V", 2));
  EXPECT_TRUE(HeadReads(3, "D", 3));
  EXPECT_TRUE(CellHolds(1, 6, 2, 1));
  EXPECT_TRUE(CellHolds(2, 6, 1, 2));
  // D has no element in the start state and none after its third.
  EXPECT_TRUE(CellEmpty(3, 3));
  EXPECT_TRUE(CellHolds(3, 5, 10, 3));
  EXPECT_TRUE(CellHolds(3, 7, 30, 3));
  EXPECT_TRUE(CellEmpty(3, 8));
  EXPECT_TRUE(MatchesFixture("table-four-columns.png"));

  // Ctrl-Left has no other curve to show, and the page still goes on.
  EXPECT_TRUE(Play("<F1> wait 0.01 <Ctrl-Left> <Space>"));
  EXPECT_EQ(Session().sections.CurrentCurve, 1);
  EXPECT_EQ(workbench::TheRun().stepNumber, 2 * (LastRow() - 2));
  EXPECT_TRUE(HeadReads(1, "X", 1));
}

TEST_F(TableViewSection, BesideAHelpWindowTheTableKeepsTwoColumnsInTheLeftHalf) {
  EXPECT_TRUE(Play("<F12> \"t\" <Alt-F7> <F1>"));
  ASSERT_TRUE(Session().help.HelpShown);
  const views::TableLayout layout = Layout();
  EXPECT_EQ(layout.columns, 2);
  EXPECT_EQ(layout.centre, screen::WindowWidth() / 4);
  EXPECT_TRUE(HeadReads(1, "X", 1));
  EXPECT_TRUE(CellHolds(1, 6, 2, 1));
  EXPECT_TRUE(MatchesFixture("table-beside-help.png"));
}

TEST_F(TableViewSection, ARunThatStopsBlanksTheRestOfThePageAndShowsWhy) {
  struct Case {
    const char* what;
    const char* values;
    const char* model;
    const char* keys;
    int lastFilledRow;  // 0: the run did not start
    const char* fixture;
  } cases[] = {
      {"STOP", nullptr, "T := T + 1\r\nX := X + V\r\nIF T >= 10 THEN STOP\r\n\x1a", "\"t\" <F1>", 13, nullptr},
      // The message waits for a key of its own.
      {"a division by zero", nullptr, "T := T + 1\r\nX := X + V / (10 - T)\r\n\x1a",
       "\"t\" <F1> wait 0.01 shot table-stopped.png <Space>", 13, "table-stopped.png"},
      {"a fault in the start values", "T := 0\r\nX := 1 / 0\r\n\x1a", nullptr, "\"t\" <F1> wait 0.01 <Space>", 0,
       nullptr},
  };
  for (const Case& c : cases) {
    SetText(Session().model.ValuesText, c.values ? c.values : "T := 0\r\nX := 0\r\nV := 1\r\n\x1a");
    SetText(Session().model.ModelText, c.model ? c.model : "T := T + 1\r\n\x1a");
    Enter();
    EXPECT_TRUE(Play(c.keys)) << c.what;
    if (c.fixture) {
      EXPECT_TRUE(MatchesFixture(c.fixture, true)) << c.what << ": its message over the page";
    }
    EXPECT_EQ(Session().model.ModelStatus, 0) << c.what << ": the message was shown";
    EXPECT_FALSE(Session().table.pageShown) << c.what;
    EXPECT_FALSE(Session().help.HelpShown) << c.what;
    EXPECT_TRUE(MessageReads("Beregningerne er standset.")) << c.what;
    if (c.lastFilledRow > 0) {
      EXPECT_TRUE(CellHolds(0, c.lastFilledRow, c.lastFilledRow - 4, 0)) << c.what;
    }
    for (int row = std::max(c.lastFilledRow + 1, views::FirstTableRow); row <= LastRow(); ++row) {
      EXPECT_TRUE(CellEmpty(0, row)) << c.what << ": row " << row;
      EXPECT_TRUE(CellEmpty(1, row)) << c.what << ": row " << row;
    }
  }
}

TEST_F(TableViewSection, F2NamesTheNewColumnHeads) {
  // The first answer keeps T; "V" replaces X.
  EXPECT_TRUE(Play("\"t\" <F1> wait 0.01 <F2> <Enter> \"V\" <Enter> <Enter> <Enter> <Space>"));
  EXPECT_EQ(Session().viewSettings.yNames[0].View(), "V");
  EXPECT_TRUE(HeadReads(0, "T", 0));
  EXPECT_TRUE(HeadReads(1, "V", 1));
  // The page shown belongs to the old choice: SPACE does not go on with it.
  EXPECT_FALSE(Session().table.pageShown);
  EXPECT_EQ(workbench::TheRun().stepNumber, LastRow() - 2);
}

TEST_F(TableViewSection, AModelWithErrorsOpensTheFaultyTextInstead) {
  SetText(Session().model.ModelText, "X := (X + \r\n\x1a");
  EXPECT_TRUE(Play("\"t\""));
  EXPECT_EQ(Session().sections.CurrentSection, ModelSection);
  EXPECT_FALSE(Session().model.Compiled);
}

TEST_F(TableViewSection, LeavingCompletesTheTableFileWithEveryRowWrittenOnce) {
  SetText(Session().model.ModelText, "WRITE 'UD' : T, X\r\nT := T + 1\r\nX := X + V\r\n\x1a");
  // A redraw goes over steps already written.
  EXPECT_TRUE(Play("\"t\" <F1> wait 0.01 <Ctrl-Right> <Space> wait 0.01 <Home>"));
  const int rows = 2 * (LastRow() - 2) - 1;
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines("UD.DEF", lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"Points " + std::to_string(rows), "VARIABLES T,X"}));
  // Then the start row, T = 0 and X = 0.
  std::string expected;
  for (int t = 1; t <= rows; ++t)
    for (int i = 0; i < 2; ++i)
      for (std::uint8_t b : platform::Real6::FromInt(t).ToBytes()) expected += static_cast<char>(b);
  expected += std::string(12, '\0');
  std::string data;
  ASSERT_TRUE(platform::ReadFileBytes("UD.TAB", data));
  EXPECT_EQ(data, expected);
}

std::string FileText(const std::string& name) {
  std::string bytes;
  return platform::ReadFileBytes(name, bytes) ? bytes : "(missing)";
}

// F8 saves the rows shown so far, the start row first, as a Danish
// spreadsheet reads them, into the next free number of the model's name;
// the page waiting for SPACE still goes on.
TEST_F(TableViewSection, F8SavesTheRowsShownSoFarForASpreadsheet) {
  for (const char* name : {"FJEDER01.CSV", "FJEDER02.CSV", "FJEDER03.CSV"}) std::filesystem::remove(name);
  Session().model.ModelName = "FJEDER";
  SetText(Session().model.ModelText, "T := T + 1\r\nX := X + V / 4\r\n\x1a");
  Enter();
  // Before a run there is nothing to save.
  EXPECT_TRUE(Play("\"t\" <F8>"));
  EXPECT_FALSE(std::filesystem::exists("FJEDER01.CSV"));

  // The rows of steps 1 to n: T = 0 ... n - 1, X a quarter of T, V 1, and
  // D for steps 2 to 4 only.
  auto rows = [](int n) {
    std::string csv = "\xEF\xBB\xBFT;X;V;D\r\n";
    for (int t = 0; t < n; ++t) {
      std::string x;
      screen::AppendCsvNumber(x, platform::Real6::FromDouble(t / 4.0), ',');
      csv += std::to_string(t) + ";" + x + ";1;" + (t >= 1 && t <= 3 ? std::to_string(10 * t) : "") + "\r\n";
    }
    return csv;
  };
  const int page = LastRow() - 3;
  EXPECT_TRUE(Play("<F1> wait 0.01 <F8> shot table-rows-saved.png"));
  EXPECT_TRUE(MatchesFixture("table-rows-saved.png", true)) << "the file's name on the strip";
  EXPECT_EQ(FileText("FJEDER01.CSV"), rows(page));
  EXPECT_TRUE(FileText("FJEDER01.CSV").starts_with("\xEF\xBB\xBFT;X;V;D\r\n0;0;1;\r\n1;0,25;1;10\r\n2;0,5;1;20\r\n"));
  EXPECT_TRUE(Session().table.pageShown);

  // SPACE goes on, and the note is gone at the next key; a second F8 takes
  // the next number and every row so far.
  EXPECT_TRUE(Play("<F1> wait 0.01 <F8> <Space> wait 0.01 <F8>"));
  EXPECT_EQ(FileText("FJEDER03.CSV"), rows(page + LastRow() - 2));
  EXPECT_TRUE(Play("<F1> wait 0.01 <Space> wait 0.01"));
  const std::vector<std::uint8_t> withoutF8 = platform::bgi::Screen().pixels;
  EXPECT_TRUE(Play("<F1> wait 0.01 <F8> <Space> wait 0.01"));
  EXPECT_TRUE(platform::bgi::Screen().pixels == withoutF8) << "F8 leaves no trace on the next page";

  // A page shown again for another curve is not saved twice.
  for (const char* name : {"FJEDER01.CSV", "FJEDER02.CSV", "FJEDER03.CSV"}) std::filesystem::remove(name);
  EXPECT_TRUE(Play("<F1> wait 0.01 <Ctrl-Right> <F8>"));
  EXPECT_EQ(FileText("FJEDER01.CSV"), rows(page));
}

// A table file that could not be finished is not left in silence: the
// message stands until a key, and then the key that left goes on.
TEST_F(TableViewSection, ATableFileThatCannotBeFinishedIsSaidOnLeaving) {
  SetText(Session().model.ModelText, "WRITE 'UD' : T, X\r\nT := T + 1\r\nX := X + V\r\n\x1a");
  EXPECT_TRUE(Play("\"t\" <F1> wait 0.01"));
  // The definitions file the run would complete is gone.
  std::filesystem::remove("UD.DEF");
  EXPECT_TRUE(Play("<Home> shot table-file-failed.png"));
  EXPECT_TRUE(Session().help.HelpShown);
  EXPECT_EQ(Session().help.HelpLines[1], " Fejl ved skrivning af tabel-fil.");
  EXPECT_EQ(Session().sections.CurrentSection, TableSection);
  EXPECT_TRUE(MatchesFixture("table-file-failed.png", true));
  EXPECT_TRUE(Play("<F1> wait 0.01"));
  std::filesystem::remove("UD.DEF");
  EXPECT_TRUE(Play("<Home> \"x\""));
  EXPECT_FALSE(Session().help.HelpShown);
  EXPECT_EQ(Session().sections.CurrentSection, ChoiceSection);
}

TEST_F(TableViewSection, TheDemonstrationDrawsOnePageAndReadsNoKey) {
  // Another model compiled before, and the texts changed since.
  const TextBuffer values = Session().model.ValuesText;
  SetText(Session().model.ValuesText, "T := 0\r\nX := 7\r\nV := 1\r\n\x1a");
  CompileModel();
  ASSERT_TRUE(Session().model.Compiled);
  Session().model.ValuesText = values;
  Session().model.Compiled = false;
  Session().sections.CurrentSection = TableSection;
  Keys("\"h\" \"3\"");
  EXPECT_FALSE(RunsOut([] { ModelSystemLoop(true); }));
  EXPECT_EQ(MarksSet(), 0);
  EXPECT_TRUE(screen::KeyWaiting());
  EXPECT_TRUE(HeadReads(1, "X", 1));
  EXPECT_TRUE(CellHolds(1, 3, 0, 1));
  EXPECT_TRUE(CellEmpty(1, 4));
  EXPECT_TRUE(CellHolds(1, LastRow(), LastRow() - 4, 1));
  EXPECT_TRUE(MessageReads(screen::Blanks(30)));
}

}  // namespace
}  // namespace vimra::workbench
