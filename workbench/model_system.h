// The model system's loop: two work windows with a section each; it reads
// the keys that move between sections and windows and calls the section
// that is current. What the sections need of it is in model_services.h.
#pragma once

namespace vimra::workbench {

enum class SystemPurpose {
  Building,       // the model library becomes the current directory
  Demonstration,
};
void EnterModelSystem(SystemPurpose purpose);
// What each visit to the model system starts afresh: the sections and
// windows, the help, the last key, the graph's labels, and the model's
// compilation and the deleted model to recall. The model itself stays.
void ResetModelSystemState();
// Interactive: until the user answers yes after ESC. Draw only: one pass.
void ModelSystemLoop(bool drawOnly);
// With two windows, the other window given back to its own section, drawn
// as it opens; the current window stays current.
void ShowOtherWindow();
// The VALG section: the menu of the sections by their first letters.
void SectionMenu(bool drawOnly);

}  // namespace vimra::workbench
