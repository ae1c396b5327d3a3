#include "workbench/status_view.h"

#include <set>
#include <vector>

#include "engine/step_driver.h"
#include "engine/integration.h"
#include "lang/integration_method.h"
#include "lang/nodes.h"
#include "screen/screen_state.h"
#include "screen/windows.h"
#include "workbench/data_overlay.h"
#include "workbench/error_display.h"
#include "workbench/help_window.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"
#include "workbench/run_pace.h"
#include "workbench/session.h"
#include "workbench/variable_choice.h"
#include "workbench/variable_table.h"
#include "views/view_settings.h"
#include "workbench/workbench_state.h"

namespace vimra::workbench {

namespace {

// The model's name and method stand above the variable table.
int InfoRow() { return VariableTableRow() - 3; }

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
  const engine::ModelRun& run = TheRun();
  const lang::StatementNode* integration =
      Session().model.Compiled ? FirstIntegration(run.model.roots.ModelProgram) : nullptr;
  const std::uint8_t flags = run.current.Method();
  return lang::EntryOf(integration ? engine::MethodOf(run, *integration, flags) : lang::MethodOfFlags(flags)).shown;
}

std::string_view StatusMessage(std::uint16_t status) {
  switch (status) {
    case screen::NoMessage: return "Ingen status meddelelser.";
    case screen::NoModel: return "Ingen model i lageret.";
    case screen::CompileErrorList: return "";
    case screen::MemoryShort: return "For lidt lager.";
    default: return "Program-fejl, kontakt programm\x9bren.";
  }
}

void StatusView(bool drawOnly) {
  // An open help window covers the page as the user left it.
  if (drawOnly || !Session().help.HelpShown) {
    if (!Session().model.Compiled) CompileModel();
    if (Session().model.ModelStatus == screen::CompileErrorList) ShowCompileErrors();
    else screen::WriteAt(2, 4, StatusMessage(Session().model.ModelStatus), true, false);
    ShowModelInfo();
    ShowVariableTable(0, false);
  }
  if (drawOnly) return;
  ShowPaceHint();
  for (;;) {
    // A key typed while the section was being chosen is meant for it.
    NextSectionKey();
    if (IsNavigationKey()) return;
    if (Session().key.LastChar != 0) {
      TakeIdlePaceKey(Session().key.LastChar);
      continue;
    }
    switch (Session().key.LastScan) {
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
  screen::FillBox(0, (t - 2) * screen::Screen().cellHeight, screen::WindowWidth(),
                  (t + 2) * screen::Screen().cellHeight);
  screen::WriteAt(4, t, "Model : " + Session().model.ModelName, false, false);
  screen::WriteAt(4, t + 1, "Integration : " + std::string(IntegrationShown()), false, false);
  if (HasData()) {
    const std::array<std::string, 2> data = DataStatusLines();
    screen::WriteAt(4, t - 2, data[0], false, false);
    screen::WriteAt(4, t - 1, data[1], false, false);
  }
}

}  // namespace vimra::workbench
