// The MODEL and VÆRDIER sections: a model text in its 2000-byte buffer,
// viewed and edited a line at a time.
#pragma once

#include <cstdint>

#include "workbench/model_state.h"
#include "workbench/text_buffer.h"
#include "workbench/workbench_state.h"

namespace vimra::workbench {

// The section in the current window. Draw only: the text and nothing more.
// Otherwise it views and edits until a navigation key, which it leaves in
// LastChar/LastScan for the model-system loop.
void TextEditor(TextBuffer& text, bool drawOnly);

// Draws the text from line n to the last row, scrolling first so that line
// n is shown.
void ShowText(EditorState& s, int n);

// The keys after which the line being edited goes back into the text and
// the editor moves on: Enter, ESC, F7, F8, F9, Home, Up, Left, Right, Down.
bool IsLineExit(std::uint8_t character, std::uint8_t scanCode);

// For an end that comes while a line is being edited (the window closed):
// the line goes into its buffer. True when this visit of the editor changed
// the text, which Unsaved does not yet tell until the editing ends.
bool StoreEditedLine();

}  // namespace vimra::workbench
