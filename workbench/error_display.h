// Every error reaches the user here: a message in the help window, or the
// compile-error lists with a caret under each faulty column.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lang/animation_text.h"
#include "lang/lexer.h"
#include "screen/messages.h"
#include "workbench/model_state.h"

namespace vimra::workbench {

// screen::NoMessage does nothing; screen::CompileErrorList shows the compile errors and
// leaves them open.
void ErrorMessage(std::uint16_t code);
// A message made at the time, shown as the codes' messages are.
void ShowMessageText(const screen::MessageText& message);
// As a section with a run is left: finishes the run's table file
// (engine::FinishTableFile). When that fails a message says so until a key is
// pressed, and the key that left the section stays the last key.
void FinishTableOutput(std::int32_t rows);
// Both lists into the current window from text row 2.
void ShowCompileErrors();
// The animation text's errors as the model's are shown, in the error window
// that stays open; no key is read.
void ShowAnimationErrors(const std::vector<lang::AnimationError>& errors);
// One list from row on; row is advanced.
void ShowErrorList(int& row, const TextBuffer& text, const lang::CompileError* list);

// The help lines of a message (the code's text, "  Tryk en taste." and the
// empty lines around them); the number of lines to show.
int PrepareMessageLines(std::uint16_t code);
int PrepareMessageLines(const screen::MessageText& message);

// One written row of an error list: the text and its column.
struct ErrorRow {
  int column = 0;
  std::string text;
};
// The rows ShowErrorList writes from firstRow on, in a window of width
// columns and height rows: each faulty source line once, a caret line per
// error, and below it the rows of a message that fits on neither side.
std::vector<ErrorRow> ErrorListRows(const TextBuffer& text, const lang::CompileError* list, int width, int firstRow,
                                    int height);

}  // namespace vimra::workbench
