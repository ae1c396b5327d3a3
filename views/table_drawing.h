// A run's steps as the rows of a table in the window that is selected: the
// columns' layout, their rules and heads, and a row of the run's current
// step, as TABEL shows them. Which steps a page shows, and when, is the
// caller's.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/model_run.h"
#include "views/graph_drawing.h"
#include "views/view_settings.h"

namespace vimra::views {

// Where the table stands in a window: its centre (pixels) and 2 or 4 columns
// (the x variable, then one curve or all three).
struct TableLayout {
  int centre = 0;
  int columns = 2;
};

// Four columns only over the whole width with no help beside them; the help
// window takes the right half, so the table moves into the left one.
TableLayout TableLayoutFor(int windowWidth, int windowMode, bool helpShown);
// The pixel column that column c (0 = x) is centred on; every column is 16
// cells wide.
int ColumnCentre(const TableLayout& layout, int column, int cellWidth);
// The pixel columns of the lines between the columns, left to right.
std::vector<int> DividerColumns(const TableLayout& layout, int cellWidth);

inline constexpr int FirstTableRow = 3;
// The most rows a table holds, whatever the window's height.
inline constexpr int TableRowLimit = 50;
// The last table row a window of that height holds (rows count from 0 in
// cells), never beyond TableRowLimit.
int LastTableRow(int windowHeight, int cellHeight);
// The pixel row a table row's text is centred on.
inline int RowPixel(int row, int cellHeight) { return row * cellHeight - 4; }
// Row 4 of the first page stays empty under the start state.
inline bool RowTakesStep(int row, bool firstPage) { return !(firstPage && row == FirstTableRow + 1); }

// One table: the run whose current step a row shows, the variables its
// columns show and where they stand.
struct Table {
  const engine::ModelRun& run;
  const ViewSettingsRecord& view;
  // The variables' numbers, found when the run started.
  const GraphDrawing& numbers;
  TableLayout layout;
  // The one curve of a table in two columns.
  std::uint8_t currentCurve = 1;
};

// The last row of a table in the selected window.
int LastRow();
// Text centred in a column at a pixel row, in the current colour and text style.
void WriteCell(const TableLayout& layout, int column, int y, std::string_view text);
// The line under the heads and the lines between the columns.
void DrawRules(const Table& table);
// The column heads: the x name and the curve names in their colours.
void ShowTableHeader(const Table& table);
// The run's current step in that row: the x variable, then the curve (two
// columns) or the three curves, each in its colour.
void DrawTableRow(const Table& table, int row);
// Blanks every cell of that row.
void BlankRow(const Table& table, int row);
// Blanks every cell from that row to the last.
void ClearTableRows(const Table& table, int firstRow);

}  // namespace vimra::views
