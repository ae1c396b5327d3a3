#include "workbench/status_view.h"

#include <array>

#include "engine/step_driver.h"
#include "screen/number_format.h"
#include "screen/windows.h"
#include "settings/settings_file.h"
#include "workbench/error_display.h"
#include "workbench/model_system.h"
#include "workbench/variable_choice.h"
#include "workbench/view_settings.h"
#include "workbench/workbench_state.h"

namespace vimra::workbench {

namespace {

// Where the parts of the page stand: rows counted up from the window's
// bottom, so that compile errors above them get what room is left.
int TextRows() { return screen::WindowHeight() / screen::CellHeight; }
int InfoRow() { return TextRows() - 8; }
int TableRow() { return TextRows() - 5; }

int CentredColumn(std::string_view name) { return (15 - static_cast<int>(name.size())) / 2 + 1; }

void WriteLimits(int row, platform::Real6 minimum, platform::Real6 maximum) {
  screen::WriteAt(17, row, screen::FormatReal(minimum, 10, 2), false, false);
  screen::WriteAt(29, row, screen::FormatReal(maximum, 10, 2), false, false);
}

std::string_view MethodName(std::uint8_t method) {
  // The engine integrates by RK4 whatever else the bits say.
  switch (method) {
    case 0x00: return "Euler";
    case 0x10: return "RK2";
    default: return "RK4";
  }
}

}  // namespace

std::string_view StatusMessage(std::uint16_t status) {
  switch (status) {
    case NoMessage: return "Ingen status meddelelser.";
    case NoModel: return "Ingen model i lageret.";
    case CompileErrorList: return "";
    case MemoryShort: return "For lidt lager.";
    default: return "Program-fejl, kontakt programm\x9bren.";
  }
}

void StatusView(bool drawOnly) {
  // An open help window covers the page as the user left it.
  if (drawOnly || !HelpShown) {
    if (!Compiled) CompileModel();
    if (ModelStatus == CompileErrorList) ShowCompileErrors();
    else screen::WriteAt(2, 4, StatusMessage(ModelStatus), true, false);
    ShowModelInfo();
    ShowVariableTable(0, false);
  }
  if (drawOnly) return;
  for (;;) {
    // A key typed while the section was being chosen is meant for it.
    NextSectionKey();
    if (IsNavigationKey()) return;
    if (LastChar != 0) continue;
    switch (LastScan) {
      case ScanF1:
        ChooseColours();
        break;
      case ScanF2:
        ChooseVariables("variabel");
        ShowVariableTable(0, false);
        ShowKeyLines();
        break;
      case ScanF3:
      case ScanF4:
        EditRangeTable();
        break;
      default:
        break;
    }
  }
}

void ShowModelInfo() {
  const int t = InfoRow();
  screen::FillBox(0, (t - 2) * screen::CellHeight, screen::WindowWidth(), (t + 2) * screen::CellHeight);
  screen::WriteAt(4, t, "Model : " + ModelName, false, false);
  screen::WriteAt(4, t + 1, "Integration : " + std::string(MethodName(engine::CurrentState.Method())), false, false);
}

void ShowVariableTable(int n, bool highlight) {
  if (n != 0) {
    ShowCurveRow(n, highlight);
    return;
  }
  const int t = TableRow();
  screen::FillBox(0, (t - 2) * screen::CellHeight, screen::WindowWidth(), screen::WindowHeight());
  screen::WriteAt(4, t, "Variable :    Minimum :   Maximum :", false, false);
  screen::SetForeground(settings::TextColour());
  const std::string_view xName = ViewSettings.xName.View();
  screen::WriteAt(CentredColumn(xName), t + 2, xName, false, false);
  WriteLimits(t + 2, ViewSettings.xMin, ViewSettings.xMax);
  for (int curve = 1; curve <= 3; ++curve) ShowCurveRow(curve, false);
}

void ShowCurveRow(int n, bool highlight) {
  if (n < 1 || n > 3) return;
  const auto i = static_cast<std::size_t>(n - 1);
  const int row = TableRow() + 2 + n;
  screen::SetForeground(settings::GraphColour(n));
  const std::string_view name = ViewSettings.yNames[i].View();
  screen::WriteAt(CentredColumn(name), row, name, false, highlight);
  WriteLimits(row, ViewSettings.yMin[i], ViewSettings.yMax[i]);
  screen::SetForeground(settings::TextColour());
  // Only the whole width has room for the names; the help window would
  // cover them.
  if (WindowMode == 2 && !HelpShown) screen::WriteAt(43, row, settings::ColourName(settings::GraphColour(n)), false, false);
}

void ShowStatusKeyLine(std::string_view text) {
  const int previous = screen::CurrentWindowNumber();
  screen::SelectWindow(3, true);
  screen::ClearWindow(3);
  screen::WriteTextAt(20, 28, "ESC : Afslut.    \x18 / \x19 : Op / Ned.    " + std::string(text));
  screen::SelectWindow(previous, false);
}

}  // namespace vimra::workbench
