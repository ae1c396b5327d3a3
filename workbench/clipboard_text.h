// Model texts and the system's clipboard: what a paste puts into a text, and
// what a copy puts on the clipboard.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "workbench/model_state.h"

namespace vimra::workbench {

// A clipboard's text made ready for a model text: its lines in code page 865
// without their line ends, tabs as blanks up to the next column of 8, and
// every character the code page lacks, control characters included, as "?".
struct PastedText {
  std::vector<std::string> lines;
  std::vector<int> replaced;     // for each line, how many of its "?" stand for another character
  bool endsWithLineEnd = false;  // the last line was ended too
  // More text than a model text can hold was left unread.
  bool incomplete = false;
};

// firstColumn: the column (from 0) the first line starts in, for its tabs.
PastedText TextFromClipboard(std::string_view utf8, int firstColumn);

// The whole text up to its last character that is not a line end, with LF
// line ends, in UTF-8.
std::string ClipboardFromText(TextBuffer& text);

}  // namespace vimra::workbench
