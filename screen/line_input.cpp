/*
 * Edits a line of text in place: EditLine loops over keys and changes the caller's LineField,
 * while ShowAndWait scrolls, draws and blinks the cursor before each key. Both use
 * Screen().scrollPosition, the 1-based number of the first character shown, so the character at
 * 0-based position p stands in cell column + p - scrollPosition + 1. A key of the exit sets ends
 * the input only if the branch handling it also accepts it.
 */
#include "screen/line_input.h"

#include <algorithm>

#include "screen/clock.h"
#include "screen/keyboard.h"
#include "screen/keys.h"
#include "screen/low_level.h"
#include "screen/screen_state.h"
#include "screen/windows.h"

namespace vimra::screen {

void (*PrintScreenRoutine)() = nullptr;

namespace {

constexpr int BlinkHundredths = 40;
// Counted in KeyWaiting calls, not in time, so the length of a blink phase on an RC machine
// follows its speed.
constexpr int RcBlinkPolls = 800;

// Takes from as 1-based: Piece("abcdef", 3, 2) is "cd". The test on start keeps substr from
// throwing when the scroll position lies beyond the text.
std::string Piece(const std::string& text, int from, int count) {
  const std::size_t start = static_cast<std::size_t>(std::max(from, 1) - 1);
  if (start >= text.size() || count <= 0) return {};
  return text.substr(start, static_cast<std::size_t>(count));
}

// Waits for a key with the cursor blinking at its cell.
void ShowAndWait(const LineField& f, bool& redraw, bool replace) {
  int& s = Screen().scrollPosition;
  // Scrolls just far enough to put the cursor in the last cell: with width 10 and s = 1, cursor 10
  // exceeds 9, s becomes 2 and the cursor stands at column + 9. The next test does the same for
  // the first cell.
  if (f.cursor > f.width + s - 2) {
    s = f.cursor - f.width + 2;
    redraw = true;
  }
  if (f.cursor < s - 1) {
    s = f.cursor + 1;
    redraw = true;
  }
  const std::string shown = Piece(f.text, s, f.width);
  if (redraw) {
    FillBox(f.column * Screen().cellWidth, f.row * Screen().cellHeight, (f.column + f.width) * Screen().cellWidth - 1,
            (f.row - 1) * Screen().cellHeight);
    WriteAt(f.column, f.row, shown, false, replace);
  } else {
    OutTextAt(f.column * Screen().cellWidth, f.row * Screen().cellHeight, shown);
  }
  // Text just drawn inverted must be drawn again after the first key, which ends the replace
  // state.
  redraw = replace;
  const int cell = f.column + f.cursor - s + 1;
  const std::string under =
      f.cursor < static_cast<int>(f.text.size()) ? f.text.substr(static_cast<std::size_t>(f.cursor), 1) : " ";
  bool blink = false;
  while (!KeyWaiting()) {
    blink = !blink;
    WriteAt(cell, f.row, under, false, blink);
    if (IsRcMachine()) {
      for (int polls = 0; polls < RcBlinkPolls && !KeyWaiting(); ++polls) {
      }
    } else {
      WaitForKey(BlinkHundredths);
    }
  }
  WriteAt(cell, f.row, under, false, replace);
}

}  // namespace

void SetModeIndicatorColour(int colour) { Screen().modeIndicatorColour = colour; }

// The scan code counts only beside character 0. Putting 0 itself into characters would match every
// extended key.
bool KeyInSet(std::uint8_t character, const KeySet& characters, std::uint8_t scanCode, const KeySet& scanCodes) {
  return characters.test(character) || (character == 0 && scanCodes.test(scanCode));
}

LineEditResult EditLine(LineField& f) {
  std::string& text = f.text;
  int& cursor = f.cursor;
  if (static_cast<int>(text.size()) > f.maxLength) text.resize(static_cast<std::size_t>(std::max(f.maxLength, 0)));
  const int foreground = Screen().currentWindow.foreground;
  auto modeIndicator = [&] {
    // Both words fill nine characters, the shorter padded with blanks, so either one fully covers
    // the other when the mode changes.
    static constexpr std::string_view Modes = "OVERSKRIVINDS\x92T   ";
    SetForeground(Screen().modeIndicatorColour);
    WriteScreenText(Modes.substr(f.insertMode ? 9 : 0, 9), ScreenMaxX() - 9 * Screen().cellWidth, ScreenMaxY());
    SetForeground(foreground);
  };
  modeIndicator();
  if (!f.keepScroll) Screen().scrollPosition = 1;
  const int length = static_cast<int>(text.size());
  WriteAt(f.column + length, f.row, Blanks(f.width - length), false, false);

  LineEditResult key;
  bool redraw = true;
  bool replace = f.replaceOnFirstKey;
  for (;;) {
    // Tab and Shift-Tab move the cursor by 8 without a bounds check; it is brought back into
    // 0..length here, before anything is drawn.
    cursor = std::clamp(cursor, 0, static_cast<int>(text.size()));
    ShowAndWait(f, redraw, replace);
    key.character = GetKey();
    key.scanCode = key.character == 0 ? GetKey() : 0;
    bool accept = false;
    const bool inExitSets = KeyInSet(key.character, f.exitCharacters, key.scanCode, f.exitScanCodes);
    // For a key the editor has no use for at this point: an exit key ends the input, another rings
    // the bell. With ScanLeft in the exit set, Left moves the cursor until it stands at 0, and
    // only the next press leaves the field.
    auto refuse = [&] {
      if (inExitSets) accept = true;
      else Bell();
    };
    const int size = static_cast<int>(text.size());
    if (key.character == KeyCtrlP) {
      if (IsRcMachine() && PrintScreenRoutine) PrintScreenRoutine();
      else refuse();
    } else if (key.character == KeyTab) {
      cursor += 8;
    } else if (key.character == KeyCtrlL) {
      cursor = std::max(cursor - 8, 0);
    } else if (key.character == KeyCtrlS) {
      text.erase(static_cast<std::size_t>(std::min(cursor, size)));
      // Blanks from the cursor to the field's end: column 1, width 10, scroll 1 and cursor 4 give
      // cell 5 and six blanks, cells 5 to 10.
      const int cell = f.column + cursor - Screen().scrollPosition + 1;
      WriteAt(cell, f.row, Blanks(f.column + f.width - cell), false, false);
      f.changed = redraw = accept = true;
    } else if (key.character == KeyBackspace) {
      if (cursor > 0) {
        if (cursor == size) WriteAt(f.column + cursor - Screen().scrollPosition, f.row, " ", false, false);
        text.erase(static_cast<std::size_t>(cursor - 1), 1);
        --cursor;
        f.changed = redraw = true;
      } else {
        refuse();
      }
    } else if (key.character == 0) {
      switch (key.scanCode) {
        case ScanDel:
          if (cursor >= 0 && cursor < size) {
            text.erase(static_cast<std::size_t>(cursor), 1);
            // The text is already one shorter, so this is the cell its last character has just
            // left.
            const int endCell = f.column + static_cast<int>(text.size()) - Screen().scrollPosition + 1;
            if (endCell < f.column + f.width) WriteAt(endCell, f.row, " ", false, false);
            f.changed = redraw = true;
          } else {
            refuse();
          }
          break;
        case ScanIns:
          f.insertMode = !f.insertMode;
          modeIndicator();
          accept = true;
          break;
        case ScanShiftTab:
          cursor -= 8;
          break;
        case ScanLeft:
          if (cursor > 0) --cursor;
          else refuse();
          break;
        case ScanRight:
          if (cursor < size) ++cursor;
          else refuse();
          break;
        default:
          refuse();
          break;
      }
    } else if (key.character >= KeySpace) {
      if (f.exitCharacters.test(key.character)) {
        accept = true;
      } else {
        // Only a printable key as the very first one replaces the text; after a cursor key the old
        // text stays for editing.
        if (replace) {
          text.clear();
          cursor = 0;
        }
        // Inserting X at 2 into a full "abcde" with maxLength 5 drops the e first and gives
        // "abXcd".
        if (cursor < f.maxLength) {
          const int at = cursor;
          ++cursor;
          f.changed = redraw = true;
          // A full text makes room for an inserted character; typing over one
          // needs no room, and must not cost the text its last character.
          if (f.insertMode && static_cast<int>(text.size()) >= f.maxLength) text.pop_back();
          const char c = static_cast<char>(key.character);
          if (f.insertMode) text.insert(static_cast<std::size_t>(std::min(at, static_cast<int>(text.size()))), 1, c);
          else if (at < static_cast<int>(text.size())) text[static_cast<std::size_t>(at)] = c;
          else text.push_back(c);
        } else {
          Bell();
        }
      }
    } else {
      refuse();
    }
    replace = false;
    if (inExitSets && accept) break;
  }
  // Leaves the field showing the text from its start, while scrollPosition keeps its value for a
  // next call with keepScroll.
  WriteAt(f.column, f.row, Piece(text, 1, f.width) + " ", false, false);
  return key;
}

}  // namespace vimra::screen
