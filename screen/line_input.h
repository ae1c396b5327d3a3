// The one line editor: a string edited in place in a field of cells of the
// current window, scrolling sideways, with insert/overwrite mode and a
// blinking cursor, until a key of the caller's exit sets.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>

namespace vimra::screen {

using KeySet = std::bitset<256>;

// The first shown character of the field (from 1), kept between calls.
extern int ScrollPosition;

// On an RC machine Ctrl-P prints the screen through this routine.
extern void (*PrintScreenRoutine)();

// The insert/overwrite indicator is drawn in the text colour of the settings,
// which hand it down here whenever they set it: the field stays below them.
void SetModeIndicatorColour(int colour);

struct LineEditResult {
  std::uint8_t character = 0;  // of the key that ended the input; 0 for an extended key
  std::uint8_t scanCode = 0;   // of an extended key, else 0
};

// text: edited in place (at most maxLength characters); cursor: 0..length,
// in and out; width < 0 keeps the scroll position of the previous call;
// changed is set by every change and never cleared; replaceOnFirstKey shows
// the text inverted and lets the first printable key replace it.
LineEditResult EditLine(std::string& text, const KeySet& exitCharacters, const KeySet& exitScanCodes, int& cursor,
                        int column, int row, int maxLength, int width, bool& changed, bool& insertMode,
                        bool replaceOnFirstKey);

bool KeyInSet(std::uint8_t character, const KeySet& characters, std::uint8_t scanCode, const KeySet& scanCodes);

}  // namespace vimra::screen
