#include "workbench/status_view.h"

#include "engine/step_driver.h"
#include "lang/integration_method.h"
#include "screen/windows.h"
#include "workbench/error_display.h"
#include "workbench/help_window.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"
#include "workbench/variable_choice.h"
#include "workbench/variable_table.h"
#include "workbench/view_settings.h"
#include "workbench/workbench_state.h"

namespace vimra::workbench {

namespace {

// The model's name and method stand above the variable table.
int InfoRow() { return VariableTableRow() - 3; }

std::string_view MethodName(std::uint8_t method) { return lang::EntryOf(lang::MethodOfFlags(method)).shown; }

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
  if (drawOnly || !Help.HelpShown) {
    if (!Model.Compiled) CompileModel();
    if (Model.ModelStatus == CompileErrorList) ShowCompileErrors();
    else screen::WriteAt(2, 4, StatusMessage(Model.ModelStatus), true, false);
    ShowModelInfo();
    ShowVariableTable(0, false);
  }
  if (drawOnly) return;
  for (;;) {
    // A key typed while the section was being chosen is meant for it.
    NextSectionKey();
    if (IsNavigationKey()) return;
    if (Key.LastChar != 0) continue;
    switch (Key.LastScan) {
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
  screen::WriteAt(4, t, "Model : " + Model.ModelName, false, false);
  screen::WriteAt(4, t + 1, "Integration : " + std::string(MethodName(Model.Run->current.Method())), false, false);
}

}  // namespace vimra::workbench
