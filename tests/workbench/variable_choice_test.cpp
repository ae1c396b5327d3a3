#include "workbench/variable_choice.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/real6.h"
#include "settings/settings_file.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"
#include "workbench/model_system.h"
#include "workbench/session.h"
#include "workbench_fixture.h"

namespace vimra::workbench {
namespace {

using platform::Real6;
using testing::WorkbenchTest;

Real6 R(double value) { return Real6::FromDouble(value); }

TEST(RangeLimits, RowsAndColumnsNameTheLimitsInRecordOrder) {
  const testing::OwnSession session;
  for (int row = 0; row <= 3; ++row)
    for (int column = 0; column <= 1; ++column) views::RangeLimit(Session().viewSettings, views::RangeIndex(row, column)) = Real6::FromInt(10 * row + column);
  EXPECT_EQ(Session().viewSettings.xMin, R(0));
  EXPECT_EQ(Session().viewSettings.xMax, R(1));
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Session().viewSettings.yMin[i], R(10.0 * static_cast<double>(i + 1))) << "curve " << i + 1;
    EXPECT_EQ(Session().viewSettings.yMax[i], R(10.0 * static_cast<double>(i + 1) + 1)) << "curve " << i + 1;
  }
}

TEST(ParseReal, TakesTheNumberBetweenBlanksOrMarksTheTextAsFailed) {
  struct Case {
    std::string text;
    bool ok;
    double value;  // the value afterwards; 7 is where it started
  } cases[] = {
      {"12.5", true, 12.5},
      {"   -3E2   ", true, -300},
      {"+.5", true, 0.5},
      {"1e-3", true, 0.001},
      {"", false, 7},
      {"    ", false, 7},
      // A single comma beside a digit is a decimal comma; a field holds
      // no list, and a text with a point already is no number.
      {"1,5", true, 1.5},
      {" -2,5E1 ", true, -25},
      {",5", true, 0.5},
      {"3,", true, 3},
      {",", false, 7},
      {"1,5,3", false, 7},
      {"1.5,3", false, 7},
      {"1, 5", false, 7},
      {"1 5", false, 7},     // a blank inside the number
      {"abc", false, 7},
      {"1E400", false, 7},   // beyond the 6-byte real
      {std::string(1, '\0'), false, 7},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    Real6 value = R(7);
    EXPECT_EQ(ParseReal(text, value), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(value, R(c.value)) << '"' << c.text << '"';
    EXPECT_EQ(text, c.ok ? c.text : std::string(1, '\0')) << '"' << c.text << '"';
  }
}

TEST(FixRange, SwapsUnequalLimitsAndWidensEqualOnes) {
  const testing::OwnSession session;
  struct Case {
    int row;
    double minimum, maximum;
    double fixedMinimum, fixedMaximum;
  } cases[] = {
      {1, 5, 2, 2, 5},
      {2, 3, 3, 3, 3.3},
      {3, 0, 0, 0, 10},
      {0, 5, 2, 2, 5},
      // Widening must leave a range, below zero as well.
      {0, -3, -3, -3, -2.7},
      {2, 1e-30, 1e-30, 1e-30, 1.1e-30},
  };
  for (const Case& c : cases) {
    views::ResetViewSettings(Session().viewSettings);
    views::RangeLimit(Session().viewSettings, views::RangeIndex(c.row, 0)) = R(c.minimum);
    views::RangeLimit(Session().viewSettings, views::RangeIndex(c.row, 1)) = R(c.maximum);
    views::FixRange(Session().viewSettings, c.row);
    const double minimum = views::RangeLimit(Session().viewSettings, views::RangeIndex(c.row, 0)).ToDouble();
    const double maximum = views::RangeLimit(Session().viewSettings, views::RangeIndex(c.row, 1)).ToDouble();
    EXPECT_NEAR(minimum, c.fixedMinimum, std::abs(c.fixedMinimum) * 1e-9) << "row " << c.row << ": " << c.minimum;
    EXPECT_NEAR(maximum, c.fixedMaximum, std::abs(c.fixedMaximum) * 1e-9) << "row " << c.row << ": " << c.minimum;
    for (int other = 0; other <= 3; ++other) {
      if (other == c.row) continue;
      EXPECT_EQ(views::RangeLimit(Session().viewSettings, views::RangeIndex(other, 0)), R(0)) << "row " << other << " after row " << c.row;
      EXPECT_EQ(views::RangeLimit(Session().viewSettings, views::RangeIndex(other, 1)), R(10)) << "row " << other << " after row " << c.row;
    }
  }
}

TEST(FixRange, LeavesNoArithmeticFaultForTheNextRun) {
  const testing::OwnSession session;
  platform::RealFaultCode = platform::NoFault;
  views::RangeLimit(Session().viewSettings, views::RangeIndex(1, 0)) = platform::MaxReal6();
  views::RangeLimit(Session().viewSettings, views::RangeIndex(1, 1)) = platform::MaxReal6();
  views::FixRange(Session().viewSettings, 1);
  EXPECT_EQ(platform::RealFaultCode, platform::NoFault);
}

class VariableChoice : public WorkbenchTest {
 protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    SetText(Session().model.ValuesText, "T := 0\r\nX := 1\r\nV := 2\r\n\x1a");
    SetText(Session().model.ModelText, "X := X + V\r\nT := T + 1\r\n\x1a");
    CompileModel();
    ASSERT_TRUE(Session().model.Compiled);
    EnterModelSystem(SystemPurpose::Demonstration);
  }

  // Plays the keys in the model system until they run out.
  void Play(std::string_view keys) {
    Keys(keys);
    EXPECT_TRUE(RunsOut([] { ModelSystemLoop(false); })) << keys;
  }
};

TEST_F(VariableChoice, OnlyNamesOfTheModelAreTakenAndEscapeKeepsTheOldOne) {
  struct Case {
    const char* keys;
    std::array<const char*, 4> names;  // x, y 1..3 afterwards
  } cases[] = {
      // An unknown name is asked for again; an empty answer frees the curve.
      {"\"t\" <Enter>  \"q\" <Enter> \"x\" <Enter>  <Esc>  <Ctrl-S> <Enter>", {"t", "x", "V", ""}},
      // ESC keeps even a name typed over; the other prompts go on.
      {"\"zz\" <Esc>  <Enter>  \"T\" <Enter>  <Esc>", {"A", "V", "T", "X"}},
  };
  for (const Case& c : cases) {
    Session().viewSettings.xName.Assign("A");
    Session().viewSettings.yNames[0].Assign("V");
    Session().viewSettings.yNames[1].Assign("V");
    Session().viewSettings.yNames[2].Assign("X");
    Keys(c.keys);
    EXPECT_FALSE(RunsOut([] { ChooseVariables("koordinat"); })) << c.keys;
    EXPECT_EQ(Session().viewSettings.xName.Str(), c.names[0]) << c.keys;
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Session().viewSettings.yNames[i].Str(), c.names[i + 1]) << c.keys;
  }
}

TEST_F(VariableChoice, RangeQuestionsComeAgainUntilTheyGiveARange) {
  const double third = (R(1) / R(3)).ToDouble();
  struct Case {
    const char* keys;
    double minimum, maximum;  // before
    double newMinimum, newMaximum;
    bool changed;
  } cases[] = {
      // A limit at or above the other is no range: a message, a key, and
      // both questions again.
      {"\"5\" <Enter> \"5\" <Enter> <Space>  \"1\" <Enter> \"9\" <Enter>", 0, 10, 1, 9, true},
      {"\"7\" <Enter> \"6\" <Enter> <Space>  \"1\" <Enter> <Esc>", 0, 10, 1, 6, true},
      {"<Esc> <Esc> <Space>  \"1\" <Enter> <Esc>", 5, 5, 1, 5, true},
      {"\"2,5\" <Enter> \"7,25\" <Enter>", 0, 10, 2.5, 7.25, true},
      // A text that is no number is asked for again, and so is the mark of
      // the failure it leaves.
      {"\"abc\" <Enter> <Enter> \"2\" <Enter>  <Enter>", 0, 10, 2, 10, true},
      // The offered texts as they stand keep the values exactly, though
      // they are rounded or (the first) cut to fit the answer.
      {"<Esc> <Esc>", third, 10, third, 10, false},
      {"<Enter> <Enter>", -123456.78901, 1e6, -123456.78901, 1e6, false},
      {"<Enter> <Enter>", 0.000012345, 1, 0.000012345, 1, false},
  };
  for (const Case& c : cases) {
    Real6 minimum = R(c.minimum);
    Real6 maximum = R(c.maximum);
    bool changed = false;
    Keys(c.keys);
    EXPECT_FALSE(RunsOut([&] { changed = EditRange(minimum, maximum, "X"); })) << c.keys;
    EXPECT_EQ(minimum, R(c.newMinimum)) << c.keys;
    EXPECT_EQ(maximum, R(c.newMaximum)) << c.keys;
    EXPECT_EQ(changed, c.changed) << c.keys;
  }
}

TEST_F(VariableChoice, TheStatusTableEditsAllEightLimitsAndRepairsThemOnLeaving) {
  // Every limit starts off the two decimals the table shows, so a limit
  // that was only passed through must come out unchanged.
  const Real6 start = R(13) / R(3);
  const double s = start.ToDouble();
  struct Case {
    const char* keys;
    std::array<double, 8> limits;  // in record order afterwards
  } cases[] = {
      {"\"5\" <Ctrl-Right> \"2\" <Esc>", {2, 5, s, s, s, 8, 8, 8}},
      {"<Down> \"3\" <Ctrl-Right> \"3\" <Esc>", {s, 8, 3, s, s, 3.3, 8, 8}},
      // Up from the x row goes to the third curve.
      {"<Up> \"0\" <Ctrl-Right> \"0\" <Esc>", {s, 8, s, s, 0, 8, 8, 10}},
      // Enter goes down and wraps round to the x row.
      {"<Enter> <Enter> <Enter> <Enter> \"7\" <Esc>", {7, 8, s, s, s, 8, 8, 8}},
      {"<Down> <Ctrl-Left> <Down> \"1\" <Ctrl-Left> \"9\" <Esc>", {s, 8, s, 1, s, 8, 9, 8}},
      // A text that is no number keeps the limit.
      {"\"x\" <Esc>", {s, 8, s, s, s, 8, 8, 8}},
      {"<Down> \"-1,5\" <Ctrl-Right> \"0,25\" <Esc>", {s, 8, -1.5, s, s, 0.25, 8, 8}},
  };
  for (const Case& c : cases) {
    for (int row = 0; row <= 3; ++row) {
      views::RangeLimit(Session().viewSettings, views::RangeIndex(row, 0)) = start;
      views::RangeLimit(Session().viewSettings, views::RangeIndex(row, 1)) = R(8);
    }
    EnterModelSystem(SystemPurpose::Demonstration);
    Play(std::string("\"s\" <F3> ") + c.keys);
    for (int i = 0; i < 8; ++i) {
      if (c.limits[static_cast<std::size_t>(i)] == s) {
        EXPECT_EQ(views::RangeLimit(Session().viewSettings, i), start) << c.keys << ": limit " << i;
      } else {
        EXPECT_NEAR(views::RangeLimit(Session().viewSettings, i).ToDouble(), c.limits[static_cast<std::size_t>(i)], 1e-9) << c.keys << ": limit " << i;
      }
    }
  }
}

TEST_F(VariableChoice, GrafSaysWhyItAsksForTheRangeAgain) {
  Session().viewSettings.xName.Assign("T");
  Play("\"g\" <F3> \"5\" <Enter> \"5\" <Enter> shot range-message.png <Space> \"1\" <Enter> <Enter>");
  EXPECT_TRUE(MatchesFixture("range-message.png", true));
  EXPECT_EQ(Session().viewSettings.xMin, R(1));
  EXPECT_EQ(Session().viewSettings.xMax, R(5));
}

TEST_F(VariableChoice, ColourChoiceStepsTheColourOfTheRowChosen) {
  struct Case {
    const char* keys;
    std::array<int, 3> before, after;
  } cases[] = {
      // Up from curve 1 is curve 3. The ESC ends only the choice: F1 starts
      // it again.
      {"\"s\" <F1> <Right> <Up> <Left> <Left> <Down> <Down> <Right> <Esc> <F1> <Right> <Esc>", {1, 2, 3}, {3, 3, 1}},
      // Both ends of the colours wrap round.
      {"\"s\" <F1> <Left> <Down> <Right> <Esc>", {0, 15, 3}, {15, 0, 3}},
      // F1 typed while STATUS is shown in the title opens the choice.
      {"<Up> <Up> <F1> <Right> <Esc>", {1, 2, 3}, {2, 2, 3}},
  };
  for (const Case& c : cases) {
    for (int n = 1; n <= 3; ++n) settings::GraphColour(n) = static_cast<std::uint16_t>(c.before[static_cast<std::size_t>(n - 1)]);
    EnterModelSystem(SystemPurpose::Demonstration);
    Play(c.keys);
    EXPECT_EQ(Session().sections.CurrentSection, StatusSection) << c.keys;
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(settings::GraphColour(n), c.after[static_cast<std::size_t>(n - 1)]) << c.keys << ": curve " << n;
  }
}

TEST_F(VariableChoice, F2InTheStatusViewChoosesTheVariables) {
  Play("\"s\" <F2> \"v\" <Enter> \"x\" <Enter> <Esc> <Esc>");
  EXPECT_EQ(Session().viewSettings.xName.Str(), "v");
  EXPECT_EQ(Session().viewSettings.yNames[0].Str(), "x");
  EXPECT_EQ(Session().sections.CurrentSection, StatusSection);
}

}  // namespace
}  // namespace vimra::workbench
