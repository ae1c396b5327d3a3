/*
 * Draws the table of names, limits and colours from the session's view settings, and the key line
 * in window 3. Every row is placed from VariableTableRow, so a single curve's row can be redrawn
 * by ShowCurveRow exactly where ShowVariableTable put it.
 */
#include "workbench/variable_table.h"

#include <string>

#include "screen/number_format.h"
#include "screen/screen_state.h"
#include "screen/windows.h"
#include "settings/settings_file.h"
#include "workbench/help_window.h"
#include "workbench/model_services.h"
#include "workbench/session.h"
#include "views/view_settings.h"
#include "workbench/workbench_state.h"

namespace vimra::workbench {

namespace {

// Centres in 15 columns, the longest name: 5 characters start at column 6, 15 at column 1.
int CentredColumn(std::string_view name) { return (15 - static_cast<int>(name.size())) / 2 + 1; }

void WriteLimits(int row, platform::Real6 minimum, platform::Real6 maximum) {
  // EditRangeTable lays its input fields over these columns and formats with the same width and
  // decimals; change them together.
  screen::WriteAt(17, row, screen::FormatReal(minimum, 10, 2), false, false);
  screen::WriteAt(29, row, screen::FormatReal(maximum, 10, 2), false, false);
}

}  // namespace

// With 25 text rows the heading is on row 20, the abscissa on 22 and the curves on 23 to 25, the
// last row.
int VariableTableRow() { return screen::WindowHeight() / screen::Screen().cellHeight - 5; }

void ShowVariableTable(int n, bool highlight) {
  if (n != 0) {
    ShowCurveRow(n, highlight);
    return;
  }
  const int t = VariableTableRow();
  // Filled before any text is written, as the box covers the area of all the rows.
  screen::FillBox(0, (t - 2) * screen::Screen().cellHeight, screen::WindowWidth(), screen::WindowHeight());
  screen::WriteAt(4, t, "Variable :    Minimum :   Maximum :", false, false);
  screen::SetForeground(settings::TextColour());
  const std::string_view xName = Session().viewSettings.xName.View();
  screen::WriteAt(CentredColumn(xName), t + 2, xName, false, false);
  WriteLimits(t + 2, Session().viewSettings.xMin, Session().viewSettings.xMax);
  for (int curve = 1; curve <= 3; ++curve) ShowCurveRow(curve, false);
}

void ShowCurveRow(int n, bool highlight) {
  // The check keeps n - 1 a valid index into the three curves.
  if (n < 1 || n > 3) return;
  const auto i = static_cast<std::size_t>(n - 1);
  const int row = VariableTableRow() + 2 + n;
  screen::SetForeground(settings::GraphColour(n));
  const std::string_view name = Session().viewSettings.yNames[i].View();
  screen::WriteAt(CentredColumn(name), row, name, false, highlight);
  WriteLimits(row, Session().viewSettings.yMin[i], Session().viewSettings.yMax[i]);
  // Set back before the colour's name is written, so only the name and limits above have the
  // curve's colour.
  screen::SetForeground(settings::TextColour());
  // Only the whole width has room for the names; the help window would
  // cover them.
  if (Session().sections.WindowMode == 2 && !Session().help.HelpShown)
    screen::WriteAt(43, row, settings::ColourName(settings::GraphColour(n)), false, false);
}

void ShowStatusKeyLine(std::string_view text) {
  const int previous = screen::CurrentWindowNumber();
  screen::SelectWindow(3, true);
  screen::ClearWindow(3);
  screen::WriteTextAt(20, 28, "ESC : Afslut.    \x18 / \x19 : Op / Ned.    " + std::string(text));
  screen::SelectWindow(previous, false);
}

}  // namespace vimra::workbench
