// The table of chosen variables as the STATUS page shows it, with their
// ranges and the curves' colours: drawn by the page and again, row by row,
// while the variables, ranges and colours are being chosen.
#pragma once

#include <string_view>

namespace vimra::workbench {

// The table's heading row, counted up from the window's bottom so that
// compile errors above it get what room is left.
int VariableTableRow();
// n 0: the whole table; 1..3: only that curve's row.
void ShowVariableTable(int n, bool highlight);
void ShowCurveRow(int n, bool highlight);
void ShowStatusKeyLine(std::string_view text);

}  // namespace vimra::workbench
