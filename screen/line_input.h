// The one line editor: a string edited in place in a field of cells of the
// current window, scrolling sideways, with insert/overwrite mode and a
// blinking cursor, until a key of the caller's exit sets.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>

namespace vimra::screen {

using KeySet = std::bitset<256>;

// On an RC machine Ctrl-P prints the screen through this routine. Per
// process: the start wires it to the printers once.
extern void (*PrintScreenRoutine)();

// The insert/overwrite indicator is drawn in the text colour of the settings,
// which hand it down here whenever they set it: the field stays below them.
void SetModeIndicatorColour(int colour);

struct LineEditResult {
  std::uint8_t character = 0;  // of the key that ended the input; 0 for an extended key
  std::uint8_t scanCode = 0;   // of an extended key, else 0
};

// One line field: the text edited in it, where it stands and which keys end
// it. The caller keeps the text, cursor, mode and change mark between calls;
// EditLine changes them in place.
struct LineField {
  std::string text;          // cut to maxLength characters on entry
  int cursor = 0;            // 0..length
  bool insertMode = true;    // else typing overwrites
  bool changed = false;      // set by every change, never cleared here
  int column = 1;            // of the field's first cell in the current window
  int row = 1;
  int maxLength = 0;
  int width = 0;             // cells shown
  bool keepScroll = false;   // the first shown character as the previous call left it
  KeySet exitCharacters{};
  KeySet exitScanCodes{};
  bool replaceOnFirstKey = false;  // the text shown inverted, the first printable key replacing it
};

LineEditResult EditLine(LineField& field);

bool KeyInSet(std::uint8_t character, const KeySet& characters, std::uint8_t scanCode, const KeySet& scanCodes);

}  // namespace vimra::screen
