// The model system: two work windows with a section each, the key strip,
// the section menu, questions in the strip and compiling on demand.
#pragma once

#include <string>
#include <string_view>

namespace vimra::workbench {

enum class SystemPurpose {
  Building,       // the model library becomes the current directory
  Demonstration,
};
void EnterModelSystem(SystemPurpose purpose);
// Interactive: until the user answers yes after ESC. Draw only: one pass.
void ModelSystemLoop(bool drawOnly);
void SectionMenu(bool drawOnly);
// The two key lines of the current section in window 3.
void ShowKeyLines();
void ToggleWindowMode();

// A question in window 3: the prompt at (column, row), then one key
// (oneKey) or a line of at most maxLength characters edited one column
// after it. The key that ended it is in InputLastChar/InputLastScan.
void AskLine(std::string& answer, int column, int row, int maxLength, std::string_view prompt, bool oneKey,
             bool clearFirst);

// Compiles VÆRDIER and MODEL; Compiled and ModelStatus tell how it went.
void CompileModel();
// After a failed compile: on to the editor of the text with errors.
void GoToErrors();
// GRAF and TABEL on entry: compiles when needed; false after a failed
// compile, which leads on to the errors and leaves the view as any view is
// left, with its table file finished.
bool CompileForView();

}  // namespace vimra::workbench
