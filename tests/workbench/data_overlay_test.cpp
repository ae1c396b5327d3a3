/*
 * Drives the GRAF window with scripted keys to test measured data laid over a model's graph:
 * loading it from a file or the clipboard, matching its columns to variables, tallying the
 * deviation after a run, saving it beside the model and fitting constants to it. Graph feeds the
 * keys, and the checks then read Session(), the help lines and the screen's pixels. Session state
 * outlives a Graph call, so a later call in a case works on the data and model an earlier one
 * left.
 */
#include "workbench/data_overlay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "graphics/bgi/graphics.h"
#include "platform/dos.h"
#include "screen/windows.h"
#include "settings/settings_file.h"
#include "workbench/fit_dialog.h"
#include "workbench/graph_view.h"
#include "workbench/help_window.h"
#include "workbench/library_view.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"
#include "workbench/model_system.h"
#include "workbench/workbench_state.h"
#include "workbench_fixture.h"

namespace vimra::workbench {
namespace {

namespace fs = std::filesystem;

// The spring of the example models and its logger's measurements, in a
// library of the case's own.
class Data : public testing::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    // Named unlike the model on purpose: a data file called FJEDER would be loaded together with
    // the model, and the cases here would start with data.
    fs::copy_file(fs::path(VIMRA_FIXTURES) / ".." / "data" / "models" / "maaling.csv", "maalt.csv");
    LoadExample("FJEDER", {"fjeder.mod", "fjeder.vrd", "fjeder.par"});
    ASSERT_EQ(Session().model.ModelName, "FJEDER");
  }

  // GRAF in window 1 with the keys until they run out.
  static bool Graph(std::string_view keys) { return Section(GraphSection, keys); }

  static std::string Text(const TextBuffer& text) { return WorkbenchTest::Text(text); }

  // The spring's run ends a little after the measurements do.
  static void Ending(std::string_view range) {
    std::string values = Text(Session().model.ValuesText);
    // The text must still hold "T := 0"; without it find gives npos and replace throws.
    values.replace(values.find("T := 0"), 6, "T := 0 " + std::string(range));
    SetText(Session().model.ValuesText, values + "\x1a");
    // Clearing the flag makes the next run compile the changed values instead of using the old
    // range.
    Session().model.Compiled = false;
  }

  // Looks only at window 1, leaving out its top 14 pixel rows and its left edge, so what is
  // counted is the drawing area and not the whole window.
  static int CountColour(int colour) {
    const screen::WindowRecord& w = screen::Screen().windowTable[1];
    const platform::bgi::Framebuffer& screen = platform::bgi::Screen();
    int n = 0;
    for (int y = w.innerY + 14; y < w.innerY + w.innerHeight; ++y)
      for (int x = w.innerX + 1; x < w.innerX + w.innerWidth; ++x)
        n += screen.pixels[static_cast<std::size_t>(y * screen.width + x)] == colour;
    return n;
  }

  // F8, the file chosen, the logger's "Position" named X.
  static constexpr std::string_view LoadKeys = "<F8> <Enter> \"X\" <Enter> ";
};

TEST_F(Data, F8LoadsTheChosenFileAsksForTheUnnamedColumnAndDrawsItsPointsAtOnce) {
  ASSERT_TRUE(Graph(LoadKeys));
  ASSERT_TRUE(HasData());
  EXPECT_EQ(Session().data.fileName, "MAALT.CSV");
  const analysis::DataFile& data = Session().data.data;
  ASSERT_EQ(data.columns.size(), 2u);
  EXPECT_EQ(data.columns[0].variable, "T");
  EXPECT_EQ(data.columns[1].variable, "X");
  EXPECT_EQ(data.RowCount(), 121u);
  // With 121 rows, over 200 pixels means that a point's mark covers more than one pixel on
  // average. No run has been made, so no curve adds to the count.
  EXPECT_GT(CountColour(settings::GraphColour(1)), 200);
  EXPECT_TRUE(MatchesFixture("graph-data-points.png"));
  // Seven blanks put the row count under the file name, which follows the seven characters of
  // "Data : ".
  const std::array<std::string, 2> status{"Data : MAALT.CSV", "       121 r\x91kker, 2 kolonner"};
  EXPECT_EQ(DataStatusLines(), status);
}

TEST_F(Data, TheQuestionForAColumnIsAskedAgainUntilItNamesAVariable) {
  // Q is no variable of the model, so the question stands again and X answers it. Had Q been
  // accepted, the column would carry that name.
  ASSERT_TRUE(Graph("<F8> <Enter> shot graph-data-question.png \"Q\" <Enter> \"X\" <Enter>"));
  EXPECT_EQ(Session().data.data.columns[1].variable, "X");
  // The second argument goes with pictures taken by a shot key; the calls without it have no such
  // key in their script.
  EXPECT_TRUE(MatchesFixture("graph-data-question.png", true));
}

TEST_F(Data, AfterARunTheStripShowsTheDeviationAndThePointsStayOverTheCurve) {
  Ending("[0 .. 6.5]");
  ASSERT_TRUE(Graph(std::string(LoadKeys) + "<F1>"));
  EXPECT_TRUE(RunStopped());
  ASSERT_TRUE(Session().data.tallying);
  const std::vector<analysis::Deviation> deviations = analysis::Deviations(Session().data.tally);
  ASSERT_EQ(deviations.size(), 1u);
  EXPECT_EQ(deviations[0].variable, "X");
  // Equal to the row count: the run goes on past the last measurement, so no row is left without a
  // point of the curve to compare with.
  EXPECT_EQ(deviations[0].points, 121);
  EXPECT_TRUE(MatchesFixture("graph-data-deviation.png"));
  // The same picture after F6 twice: the points come back with the axes.
  ASSERT_TRUE(Graph("<F6> <F6>"));
  EXPECT_GT(CountColour(settings::GraphColour(1)), 200);
}

TEST_F(Data, F8OnLoadedDataHidesItOnlyOnJ) {
  ASSERT_TRUE(Graph(std::string(LoadKeys) + "<F8> \"n\""));
  EXPECT_TRUE(HasData());
  ASSERT_TRUE(Graph("<F8> \"j\""));
  EXPECT_FALSE(HasData());
  // Nothing has been run, so the points were the only source of this colour and a count of 0 shows
  // that they are gone.
  EXPECT_EQ(CountColour(settings::GraphColour(1)), 0);
}

TEST_F(Data, ABadFileSaysWhereAndLeavesTheModelAndTheDataAsTheyWere) {
  // This name comes before MAALT in the list, so a bare <Enter> picks it. Its third line has a
  // word where a number belongs.
  Put("AAA.csv", "t;x\r\n0;1\r\n1;to\r\n");
  const std::string values = Text(Session().model.ValuesText);
  ASSERT_TRUE(Graph("<F8> <Enter> shot graph-data-bad-file.png"));
  EXPECT_FALSE(HasData());
  EXPECT_EQ(Session().help.HelpLines[1], " Fejl i datafilen AAA.csv, linje 3,");
  // The picture is taken at the next look at the keyboard.
  ASSERT_TRUE(Graph("<Space>"));
  EXPECT_EQ(Text(Session().model.ValuesText), values);
  EXPECT_FALSE(Session().model.Unsaved);
  EXPECT_TRUE(MatchesFixture("graph-data-bad-file.png", true));
}

TEST_F(Data, CtrlVReadsTheClipboardAsADataFile) {
  // Tabs part the columns and commas are decimal signs. Both headings are already variables of the
  // model, so the keys need no answer to a column question.
  ASSERT_TRUE(Graph("clipboard \"T\\tX\\n0\\t0,1\\n0,5\\t-0,06\\n1\\t0,02\\n\" <Ctrl-V>"));
  ASSERT_TRUE(HasData());
  EXPECT_EQ(Session().data.fileName, "udklipsholderen");
  EXPECT_EQ(Session().data.data.columns[1].variable, "X");
  EXPECT_EQ(Session().data.data.RowCount(), 3u);
}

TEST_F(Data, AltF2NamesTheDataKeys) {
  // The help waits for its key.
  ASSERT_TRUE(Graph("<Alt-F2>"));
  EXPECT_EQ(Session().help.HelpLines[8], " F8 Hent m\x86lte data fra en fil, eller");
  EXPECT_EQ(Session().help.HelpLines[9], "    skjul dem.  Ctrl-V : Hent dem fra");
  EXPECT_EQ(Session().help.HelpLines[11], " F10 Tilpas konstanter til dataene.");
}

TEST_F(Data, ANewSessionStartsWithoutTheData) {
  ASSERT_TRUE(Graph(LoadKeys));
  ASSERT_TRUE(HasData());
  StartNewSession();
  EXPECT_FALSE(HasData());
}

TEST_F(Data, DiskSavesTheDataBesideTheModelAndLoadsItWithTheModel) {
  ASSERT_TRUE(Graph(LoadKeys));
  // The name offered is the model's own.
  Keys("<Enter>");
  EXPECT_FALSE(RunsOut([] { SaveModel(false); }));
  EXPECT_TRUE(platform::FileExists("FJEDER.CSV"));
  const std::string saved = Contents("FJEDER.CSV");
  // Fourteen bytes: three of the UTF-8 byte order mark and eleven of the heading, in which each
  // variable has its unit in parentheses.
  EXPECT_EQ(saved.substr(0, 14), "\xEF\xBB\xBFT (s);X (m)");
  // Emptied first, so that the data found after loading can only have come from the saved file.
  Session().data = {};
  Session().input.workString = "FJEDER";
  ModelFileAction(FileAction::LoadQuietly);
  ASSERT_TRUE(HasData());
  EXPECT_EQ(Session().data.fileName, "FJEDER.CSV");
  // Named by their variables, the columns are matched without a question.
  ASSERT_TRUE(Graph(""));
  EXPECT_TRUE(Session().data.matched);
  EXPECT_EQ(Session().data.data.columns[1].variable, "X");
  EXPECT_EQ(Session().data.data.RowCount(), 121u);
  EXPECT_GT(CountColour(settings::GraphColour(1)), 200);
}

TEST_F(Data, ALoggersFileBesideTheModelIsLoadedWithItAndItsColumnAskedForInGraf) {
  fs::copy_file("maalt.csv", "FJEDER.csv");
  Session().input.workString = "FJEDER";
  ModelFileAction(FileAction::LoadQuietly);
  ASSERT_TRUE(HasData());
  // Loading leaves the logger's column unmatched. The question comes when GRAF is entered, which
  // is why the keys below begin with the answer and not with F8.
  EXPECT_FALSE(Session().data.matched);
  ASSERT_TRUE(Graph("\"X\" <Enter>"));
  EXPECT_TRUE(Session().data.matched);
  EXPECT_EQ(Session().data.data.columns[1].variable, "X");
  EXPECT_GT(CountColour(settings::GraphColour(1)), 200);
}

TEST_F(Data, F10FitsTheConstantsAndJWritesThemIntoTheValues) {
  // Each constant is named and entered, and the empty <Enter> ends the list and starts the fit;
  // "n" then declines the result.
  ASSERT_TRUE(Graph(std::string(LoadKeys) + "<F10> \"K\" <Enter> \"B\" <Enter> <Enter> shot graph-fit-question.png \"n\""));
  EXPECT_TRUE(MatchesFixture("graph-fit-question.png", true));
  const std::string before = Text(Session().model.ValuesText);
  // No LoadKeys this time: the data is still loaded, and F8 would ask whether to hide it.
  ASSERT_TRUE(Graph("<F10> \"K\" <Enter> \"B\" <Enter> <Enter> \"n\""));
  EXPECT_EQ(Text(Session().model.ValuesText), before);
  ASSERT_TRUE(Graph("<F10> \"K\" <Enter> \"B\" <Enter> <Enter> \"j\""));
  const std::string after = Text(Session().model.ValuesText);
  EXPECT_NE(after, before);
  // The starting value 20 matches this prefix too, so it is the inequality above that proves a
  // change; this line only shows that K stays in the twenties or near 2.
  EXPECT_NE(after.find("K := 2"), std::string::npos) << after;
  // The comment after the constant has to survive when its number is rewritten.
  EXPECT_NE(after.find("// fjederkonstanten i N/m"), std::string::npos) << after;
  EXPECT_TRUE(Session().model.Unsaved);
  EXPECT_TRUE(Session().model.Compiled);
}

// Headless, ESC is seen at the fit's first look, before any iteration.
TEST_F(Data, EscStopsTheFitAndAFitStoppedBeforeItsFirstIterationOffersNothing) {
  const std::string before = Text(Session().model.ValuesText);
  ASSERT_TRUE(Graph(std::string(LoadKeys) + "<F10> \"K\" <Enter> <Enter> <Esc>"));
  EXPECT_EQ(Session().help.HelpLines[1], " Tilpasningen blev stoppet, f\x9br den");
  EXPECT_EQ(Text(Session().model.ValuesText), before);
}

TEST_F(Data, AFitWhoseTrialFailsSaysSoAndLeavesTheModel) {
  // The run ends at T = 1, long before the data's last abscissa.
  Ending("[0 .. 1]");
  // Taken after Ending, so the comparison is with the shortened range and shows only what the fit
  // did.
  const std::string before = Text(Session().model.ValuesText);
  ASSERT_TRUE(Graph(std::string(LoadKeys) + "<F10> \"K\" <Enter> <Enter>"));
  EXPECT_EQ(Text(Session().model.ValuesText), before);
  EXPECT_TRUE(Session().help.HelpShown);
  // The message names K = 20, the value the model starts with, so it is already the trial with the
  // starting value that fails.
  EXPECT_NE(Session().help.HelpLines[1].find("K\x9brslen med K = 20"), std::string::npos) << Session().help.HelpLines[1];
}

}  // namespace
}  // namespace vimra::workbench
