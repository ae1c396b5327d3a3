#include "workbench/demonstration.h"

#include <array>
#include <string>
#include <string_view>

#include "screen/windows.h"
#include "workbench/help_window.h"
#include "workbench/library_view.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"
#include "workbench/model_system.h"
#include "workbench/session.h"
#include "workbench/workbench_state.h"

namespace vimra::workbench {

namespace {

// The models by function key F1..F6, as the menu names them.
constexpr std::array<std::string_view, 6> DemonstrationModels = {"HENFALD", "ROV-BYT", "MASSFIT2",
                                                                 "HENFALD2", "ROV-BYT2", "VEJTID2"};

// Writes in window 3's text area, keeping the current window.
void WriteInStrip(int column, int row, std::string_view text, bool clearFirst) {
  const int previous = screen::CurrentWindowNumber();
  screen::SelectWindow(3, true);
  if (clearFirst) screen::ClearWindow(0);
  screen::WriteAt(column, row, text, false, false);
  screen::SelectWindow(previous, true);
}

// The explanation of one step; false when the user ended the
// demonstration with ESC.
bool Explain(char section) {
  ShowHelp(std::string("demo.") + section, false);
  // Without demo.hlp nothing is shown and no key was read.
  return Session().key.LastChar != KeyEsc;
}

// The model menu until a model is loaded; false for ESC.
bool ChooseModel() {
  for (;;) {
    WriteInStrip(1, 1, "V\x91lg demonstrations-model :    ", true);
    WriteInStrip(1, 3, "F1 : Radioaktivt henfald.     F2 : Rovdyr - byttedyr.     F3 : Massefit 2.", false);
    WriteInStrip(1, 5, "F4 : Radioaktivt henfald 2.   F5 : Rovdyr - byttedyr 2.   F6 : Data-import 2.", false);
    do {
      ReadCommandKey();
    } while (Session().key.LastChar != KeyEsc &&
             !(Session().key.LastChar == 0 && Session().key.LastScan >= ScanF1 && Session().key.LastScan <= ScanF6));
    if (Session().key.LastChar == KeyEsc) return false;
    const std::string_view name = DemonstrationModels[static_cast<std::size_t>(Session().key.LastScan - ScanF1)];
    Session().input.workString = Session().startup.HomeDirectory + std::string(name) + ".d";
    ModelFileAction(FileAction::LoadQuietly);
    WriteInStrip(1, 1, "", true);
    if (Session().key.LastChar == ModelLoaded) {
      Session().model.ModelName = std::string(name);
      return true;
    }
  }
}

}  // namespace

void Demonstration() {
  EnterModelSystem(SystemPurpose::Demonstration);
  SectionMenu(true);
  WriteInStrip(1, 1, "S\x86" "ledes starter model-systemet.", true);
  Session().key.LastChar = KeySpace;
  if (!Explain('0')) return;
  if (!ChooseModel()) return;
  screen::SelectWindow(1, false);
  Session().sections.CurrentSection = ModelSection;
  for (;;) {
    ModelSystemLoop(true);
    Session().key.LastChar = KeySpace;
    if (!Explain(static_cast<char>('0' + Session().sections.CurrentSection)) ||
        Session().sections.CurrentSection == DiskSection)
      return;
    ++Session().sections.CurrentSection;
  }
}

}  // namespace vimra::workbench
