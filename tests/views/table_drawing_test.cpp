/*
 * Pins the pixel arithmetic of the table view. TableLayoutFor chooses a centre and a column count
 * from width, mode and help, and ColumnCentre and DividerColumns place everything from that layout
 * and the cell width, while the row functions need only heights and row numbers.
 */
#include "views/table_drawing.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace vimra::views {
namespace {

TEST(TableLayout, FourColumnsOnlyOverTheWholeWidthWithoutHelp) {
  struct Case {
    const char* what;
    int width, mode;
    bool help;
    int centre, columns;
    // Positions are whole cells from the centre: with 8-pixel cells four columns lie 8 and 24
    // cells to each side, so width 637 gives centre 318 and a first column at 318 - 192 = 126.
    std::vector<int> centres, dividers;
  } cases[] = {
      {"two windows", 320, 1, false, 160, 2, {96, 224}, {160}},
      {"two windows, help open", 320, 1, true, 160, 2, {96, 224}, {160}},
      {"the whole width", 640, 2, false, 320, 4, {128, 256, 384, 512}, {192, 320, 448}},
      {"the whole width beside help", 640, 2, true, 160, 2, {96, 224}, {160}},
      {"an odd width", 637, 2, false, 318, 4, {126, 254, 382, 510}, {190, 318, 446}},
  };
  for (const Case& c : cases) {
    const TableLayout layout = TableLayoutFor(c.width, c.mode, c.help);
    EXPECT_EQ(layout.centre, c.centre) << c.what;
    // Must stop here on a mismatch, as the loop below indexes the expected centres by the layout's
    // count.
    ASSERT_EQ(layout.columns, c.columns) << c.what;
    for (int column = 0; column < layout.columns; ++column)
      EXPECT_EQ(ColumnCentre(layout, column, 8), c.centres[static_cast<std::size_t>(column)]) << c.what << ": " << column;
    EXPECT_EQ(DividerColumns(layout, 8), c.dividers) << c.what;
  }
  // The RC's narrower cell narrows the columns with it.
  EXPECT_EQ(ColumnCentre(TableLayoutFor(320, 1, false), 0, 7), 104);
}

TEST(TableLayout, RowsRunFromThreeToTwoAboveTheBottomAndStayWithinTheLimit) {
  struct Case {
    int height, cellHeight, lastRow;
  } cases[] = {
      {300, 9, 31},
      {305, 9, 31},
      {306, 9, 32},
      {250, 10, 23},
      {900, 9, TableRowLimit - 1},
  };
  // Whole cells less two: 305 / 9 is 33, giving 31, and one pixel more makes 34 and 32.
  for (const Case& c : cases) EXPECT_EQ(LastTableRow(c.height, c.cellHeight), c.lastRow) << c.height;
  EXPECT_EQ(RowPixel(FirstTableRow, 9), 23);
  EXPECT_EQ(RowPixel(31, 10), 306);
  // The first page keeps row 4 for itself; every other row is a step.
  for (int row = FirstTableRow; row < 10; ++row) {
    EXPECT_EQ(RowTakesStep(row, true), row != 4) << row;
    EXPECT_TRUE(RowTakesStep(row, false)) << row;
  }
}

}  // namespace
}  // namespace vimra::views
