#include "screen/line_input.h"

#include <algorithm>

#include "platform/dos.h"
#include "screen/clock.h"
#include "screen/keyboard.h"
#include "screen/keys.h"
#include "screen/low_level.h"
#include "screen/windows.h"

namespace vimra::screen {

int ScrollPosition = 1;
void (*PrintScreenRoutine)() = nullptr;

namespace {

int ModeIndicatorColour = 15;

constexpr int BlinkHundredths = 40;
constexpr int RcBlinkPolls = 800;

void Bell() { platform::WriteStdout("\a"); }

std::string Piece(const std::string& text, int from, int count) {
  const std::size_t start = static_cast<std::size_t>(std::max(from, 1) - 1);
  if (start >= text.size() || count <= 0) return {};
  return text.substr(start, static_cast<std::size_t>(count));
}

struct Field {
  int column;
  int row;
  int width;
};

// Waits for a key with the cursor blinking at its cell.
void ShowAndWait(const std::string& text, int cursor, const Field& f, bool& redraw, bool replace) {
  int& s = ScrollPosition;
  if (cursor > f.width + s - 2) {
    s = cursor - f.width + 2;
    redraw = true;
  }
  if (cursor < s - 1) {
    s = cursor + 1;
    redraw = true;
  }
  const std::string shown = Piece(text, s, f.width);
  if (redraw) {
    FillBox(f.column * CellWidth, f.row * CellHeight, (f.column + f.width) * CellWidth - 1, (f.row - 1) * CellHeight);
    WriteAt(f.column, f.row, shown, false, replace);
  } else {
    OutTextAt(f.column * CellWidth, f.row * CellHeight, shown);
  }
  redraw = replace;
  const int cell = f.column + cursor - s + 1;
  const std::string under = cursor < static_cast<int>(text.size()) ? text.substr(static_cast<std::size_t>(cursor), 1) : " ";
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

void SetModeIndicatorColour(int colour) { ModeIndicatorColour = colour; }

bool KeyInSet(std::uint8_t character, const KeySet& characters, std::uint8_t scanCode, const KeySet& scanCodes) {
  return characters.test(character) || (character == 0 && scanCodes.test(scanCode));
}

LineEditResult EditLine(std::string& text, const KeySet& exitCharacters, const KeySet& exitScanCodes, int& cursor,
                        int column, int row, int maxLength, int width, bool& changed, bool& insertMode,
                        bool replaceOnFirstKey) {
  if (static_cast<int>(text.size()) > maxLength) text.resize(static_cast<std::size_t>(std::max(maxLength, 0)));
  const int foreground = CurrentWindow.foreground;
  auto modeIndicator = [&] {
    static constexpr std::string_view Modes = "OVERSKRIVINDS\x92T   ";
    SetForeground(ModeIndicatorColour);
    WriteScreenText(Modes.substr(insertMode ? 9 : 0, 9), ScreenMaxX() - 9 * CellWidth, ScreenMaxY());
    SetForeground(foreground);
  };
  modeIndicator();
  if (width < 0) width = -width;
  else ScrollPosition = 1;
  const Field field{column, row, width};
  const int length = static_cast<int>(text.size());
  WriteAt(column + length, row, Blanks(width - length), false, false);

  LineEditResult key;
  bool redraw = true;
  bool replace = replaceOnFirstKey;
  for (;;) {
    cursor = std::clamp(cursor, 0, static_cast<int>(text.size()));
    ShowAndWait(text, cursor, field, redraw, replace);
    key.character = GetKey();
    key.scanCode = key.character == 0 ? GetKey() : 0;
    bool accept = false;
    const bool inExitSets = KeyInSet(key.character, exitCharacters, key.scanCode, exitScanCodes);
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
      const int cell = column + cursor - ScrollPosition + 1;
      WriteAt(cell, row, Blanks(column + width - cell), false, false);
      changed = redraw = accept = true;
    } else if (key.character == KeyBackspace) {
      if (cursor > 0) {
        if (cursor == size) WriteAt(column + cursor - ScrollPosition, row, " ", false, false);
        text.erase(static_cast<std::size_t>(cursor - 1), 1);
        --cursor;
        changed = redraw = true;
      } else {
        refuse();
      }
    } else if (key.character == 0) {
      switch (key.scanCode) {
        case ScanDel:
          if (cursor >= 0 && cursor < size) {
            text.erase(static_cast<std::size_t>(cursor), 1);
            const int endCell = column + static_cast<int>(text.size()) - ScrollPosition + 1;
            if (endCell < column + width) WriteAt(endCell, row, " ", false, false);
            changed = redraw = true;
          } else {
            refuse();
          }
          break;
        case ScanIns:
          insertMode = !insertMode;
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
    } else if (key.character >= 32) {
      if (exitCharacters.test(key.character)) {
        accept = true;
      } else {
        if (replace) {
          text.clear();
          cursor = 0;
        }
        if (cursor < maxLength) {
          const int at = cursor;
          ++cursor;
          changed = redraw = true;
          // A full text makes room for an inserted character; typing over one
          // needs no room, and must not cost the text its last character.
          if (insertMode && static_cast<int>(text.size()) >= maxLength) text.pop_back();
          const char c = static_cast<char>(key.character);
          if (insertMode) text.insert(static_cast<std::size_t>(std::min(at, static_cast<int>(text.size()))), 1, c);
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
  WriteAt(column, row, Piece(text, 1, width) + " ", false, false);
  return key;
}

}  // namespace vimra::screen
