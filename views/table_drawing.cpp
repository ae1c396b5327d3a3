/*
 * Lays out and writes a run's table: x in column 0 and curve values beside it, either the current
 * curve alone or all three. TableLayoutFor settles the centre and number of columns, and headings,
 * rules, rows and blanking all take their places from that layout, so they stay in line. Rows show
 * the run's current step, so each has to be drawn before the run steps on.
 */
#include "views/table_drawing.h"

#include <algorithm>

#include "screen/number_format.h"
#include "screen/screen_state.h"
#include "screen/windows.h"
#include "settings/settings_file.h"

namespace vimra::views {

namespace {

constexpr int HeadRow = 7;
constexpr int RuleRow = 14;
constexpr int ValueWidth = 10;

void UseTextColour() { screen::SetForeground(settings::TextColour()); }

// Blanks as wide as a number also wipe a value that stood in the cell before.
void WriteCurveValue(const Table& table, int column, int curve, int y) {
  const std::uint8_t variable = table.numbers.yNumbers[static_cast<std::size_t>(curve - 1)];
  screen::SetForeground(settings::GraphColour(curve));
  // A table variable has no value in the steps beyond its elements.
  WriteCell(table.layout, column, y,
            table.run.current.present[variable] != 0
                ? screen::FormatReal(table.run.current.values[variable], ValueWidth, 3)
                : screen::Blanks(ValueWidth));
}

}  // namespace

// In a window 640 wide and mode 2, the table has four columns about 320; with help shown it has
// two about 160, the middle of the left half.
TableLayout TableLayoutFor(int windowWidth, int windowMode, bool helpShown) {
  TableLayout layout{windowWidth / 2, 2};
  if (windowMode == 2) {
    if (helpShown) layout.centre /= 2;
    else layout.columns = 4;
  }
  return layout;
}

int ColumnCentre(const TableLayout& layout, int column, int cellWidth) {
  // Columns are 16 cells wide and lie evenly about the centre. With centre 320, cells of 8 and
  // four columns, the middles are 128, 256, 384 and 512.
  return layout.centre + (2 * column - layout.columns + 1) * 8 * cellWidth;
}

std::vector<int> DividerColumns(const TableLayout& layout, int cellWidth) {
  std::vector<int> columns;
  // One divider between each two neighbouring columns: k is just 0 for two columns, and -1, 0, 1
  // for four, giving 192, 320 and 448 with the same measures. The number of columns must be even.
  for (int k = 1 - layout.columns / 2; k <= layout.columns / 2 - 1; ++k)
    columns.push_back(layout.centre + 16 * cellWidth * k);
  return columns;
}

int LastTableRow(int windowHeight, int cellHeight) {
  // Rows count from 0 and the result is itself a row: a height of 160 with cells of 8 gives 18,
  // unless TableRowLimit is lower.
  return std::min(windowHeight / cellHeight - 2, TableRowLimit - 1);
}

int LastRow() { return LastTableRow(screen::WindowHeight(), screen::Screen().cellHeight); }

void WriteCell(const TableLayout& layout, int column, int y, std::string_view text) {
  screen::WriteTextAt(ColumnCentre(layout, column, screen::Screen().cellWidth), y, text);
}

void DrawRules(const Table& table) {
  UseTextColour();
  // Half the table's width, at 8 cells for each half column, so the rule runs from the outer edge
  // of the first column to that of the last.
  const int half = 8 * screen::Screen().cellWidth * table.layout.columns;
  screen::DrawLine(table.layout.centre - half, RuleRow, table.layout.centre + half, RuleRow);
  for (int x : DividerColumns(table.layout, screen::Screen().cellWidth))
    screen::DrawLine(x, 1, x, screen::WindowHeight() - 16);
}

void ShowTableHeader(const Table& table) {
  screen::SetTextSize(1, 1);
  UseTextColour();
  // Blanked first, as a shorter name would leave the ends of a longer one standing.
  for (int column = 0; column < table.layout.columns; ++column)
    WriteCell(table.layout, column, HeadRow, screen::Blanks(15));
  WriteCell(table.layout, 0, HeadRow, table.view.xName.View());
  if (table.layout.columns == 2) {
    screen::SetForeground(settings::GraphColour(table.currentCurve));
    WriteCell(table.layout, 1, HeadRow, table.view.yNames[static_cast<std::size_t>(table.currentCurve - 1)].View());
  } else {
    // With four columns the curve's number is also its column, since x has column 0.
    for (int curve = 1; curve <= 3; ++curve) {
      screen::SetForeground(settings::GraphColour(curve));
      WriteCell(table.layout, curve, HeadRow, table.view.yNames[static_cast<std::size_t>(curve - 1)].View());
    }
  }
  UseTextColour();
  screen::ResetTextStyle();
}

// Writes in the text size in force, whereas ShowTableHeader and ClearTableRows set and reset their
// own.
void DrawTableRow(const Table& table, int row) {
  const int y = RowPixel(row, screen::Screen().cellHeight);
  UseTextColour();
  WriteCell(table.layout, 0, y, screen::FormatReal(table.run.current.values[table.numbers.xNumber], ValueWidth, 3));
  if (table.layout.columns == 2) {
    WriteCurveValue(table, 1, table.currentCurve, y);
  } else {
    for (int curve = 1; curve <= 3; ++curve) WriteCurveValue(table, curve, curve, y);
  }
  UseTextColour();
}

void BlankRow(const Table& table, int row) {
  const int y = RowPixel(row, screen::Screen().cellHeight);
  for (int column = 0; column < table.layout.columns; ++column)
    WriteCell(table.layout, column, y, screen::Blanks(ValueWidth));
}

void ClearTableRows(const Table& table, int firstRow) {
  screen::SetTextSize(1, 1);
  // The last row is included; a firstRow beyond it blanks nothing.
  for (int row = firstRow; row <= LastRow(); ++row) BlankRow(table, row);
  screen::ResetTextStyle();
}

}  // namespace vimra::views
