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
// Interactive: until the user answers yes after ESC. Draw only: one pass.
void ModelSystemLoop(bool drawOnly);
// The VALG section: the menu of the sections by their first letters.
void SectionMenu(bool drawOnly);

}  // namespace vimra::workbench
