#include "workbench/status_view.h"

#include <set>
#include <vector>

#include "engine/step_driver.h"
#include "lang/nodes.h"
#include "screen/windows.h"
#include "workbench/data_overlay.h"
#include "workbench/error_display.h"
#include "workbench/help_window.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"
#include "workbench/run_pace.h"
#include "workbench/variable_choice.h"
#include "workbench/variable_table.h"
#include "workbench/view_settings.h"
#include "workbench/workbench_state.h"

namespace vimra::workbench {

namespace {

// The model's name and method stand above the variable table.
int InfoRow() { return VariableTableRow() - 3; }

std::string_view MethodName(std::uint8_t method) {
  // The engine integrates by RK4 whatever else the bits say.
  switch (method) {
    case 0x00: return "Euler";
    case 0x10: return "RK2";
    default: return "RK4";
  }
}

// The model's first integration in the order of its text, through its
// branches, loops and the functions it calls; null for a model without one.
const lang::StatementNode* FirstIntegration(const lang::StatementNode* start) {
  std::vector<const lang::StatementNode*> pending{start};
  std::set<const lang::StatementNode*> seen;
  while (!pending.empty()) {
    const lang::StatementNode* node = pending.back();
    pending.pop_back();
    if (!node || !seen.insert(node).second) continue;
    if (node->op == lang::OpIntegrate) return node;
    pending.push_back(node->alt);
    pending.push_back(node->target);
    pending.push_back(node->next);
  }
  return nullptr;
}

}  // namespace

std::string_view IntegrationShown() {
  // An integration that names its method uses it whatever the settings say.
  const lang::StatementNode* integration = Model.Compiled ? FirstIntegration(Model.Run->model.roots.ModelProgram) : nullptr;
  switch (integration ? integration->method : 0) {
    case lang::TokEuler: return "Euler";
    case lang::TokRk2: return "RK2";
    case lang::TokRk4: return "RK4";
    default: return MethodName(Model.Run->current.Method());
  }
}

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
  ShowPaceHint();
  for (;;) {
    // A key typed while the section was being chosen is meant for it.
    NextSectionKey();
    if (IsNavigationKey()) return;
    if (Key.LastChar != 0) {
      TakeIdlePaceKey(Key.LastChar);
      continue;
    }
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
    // The choices write the strip's key lines again.
    ShowPaceHint();
  }
}

void ShowModelInfo() {
  const int t = InfoRow();
  screen::FillBox(0, (t - 2) * screen::CellHeight, screen::WindowWidth(), (t + 2) * screen::CellHeight);
  screen::WriteAt(4, t, "Model : " + Model.ModelName, false, false);
  screen::WriteAt(4, t + 1, "Integration : " + std::string(IntegrationShown()), false, false);
  if (HasData()) {
    const std::array<std::string, 2> data = DataStatusLines();
    screen::WriteAt(4, t - 2, data[0], false, false);
    screen::WriteAt(4, t - 1, data[1], false, false);
  }
}

}  // namespace vimra::workbench
