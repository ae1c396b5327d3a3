// What the sections ask of the model system: the key strip, questions in
// it, and compiling on demand. The section loop above them calls the
// sections; the sections call down to these and never up to the loop.
#pragma once

#include <string>
#include <string_view>

namespace vimra::workbench {

// The two key lines of the current section in window 3.
void ShowKeyLines();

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
