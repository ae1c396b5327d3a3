/*
 * Lets the user choose the variables, their limits and the curve colours, writing the answers
 * straight into the session's view settings or the caller's values. The limits come in by two
 * ways, single questions through EditRange and EditLimit or the whole table through
 * EditRangeTable, and both read the typed text with ParseReal. Session().input carries the line
 * field's text, ending key and changed flag between the steps; the flag is cleared and merged with
 * care, since EditRange returns it. The colour choice reads its keys through Session().key
 * instead.
 */
#include "workbench/variable_choice.h"

#include <array>

#include "engine/model_run.h"
#include "screen/line_input.h"
#include "screen/number_format.h"
#include "screen/screen_state.h"
#include "screen/windows.h"
#include "settings/settings_file.h"
#include "workbench/error_display.h"
#include "screen/messages.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"
#include "workbench/session.h"
#include "workbench/variable_table.h"
#include "views/view_settings.h"
#include "workbench/workbench_state.h"

namespace vimra::workbench {

using platform::Real6;

namespace {

constexpr int NameLength = 15;
constexpr int LimitLength = 15;

// The status table's limit fields: what the table shows, and how far a
// limit may be typed in its field.
constexpr int TableWidth = 10;
constexpr int TableDecimals = 2;
constexpr int TableInputLength = 30;

// A number field holds one number, so a single comma between digits can
// only be a decimal comma, as a Danish keyboard types it; a text with a
// point already, or with two commas, stays as it is and fails.
std::string WithDecimalPoint(std::string_view number) {
  // "2,5" becomes "2.5" and ",5" becomes ".5", as a digit on one side is enough; "1,2,3" and a
  // lone "," come back unchanged.
  std::string text(number);
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos ||
      text.find('.') != std::string::npos)
    return text;
  const auto isDigit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
  if (isDigit(comma + 1) || (comma > 0 && isDigit(comma - 1))) text[comma] = '.';
  return text;
}

}  // namespace

void ChooseVariables(std::string_view word) {
  for (int i = 0; i <= 3; ++i) {
    platform::ShortString<NameLength>& name =
        i == 0 ? Session().viewSettings.xName : Session().viewSettings.yNames[static_cast<std::size_t>(i - 1)];
    // The four questions stand in two columns of two: i = 0 and 1 at column 1, rows 2 and 4, then
    // i = 2 and 3 at column 36, same rows.
    const int column = (i / 2) * 35 + 1;
    const int row = (i % 2) * 2 + 2;
    const std::string prompt = std::to_string(i + 1) + ". " + std::string(word) + " :";
    std::string answer;
    do {
      // Each try starts from the stored name, so an unknown name is dropped and not offered again.
      // An empty answer is accepted and clears the name; ESC keeps the stored one.
      answer = name.Str();
      AskLine(answer, column, row, NameLength, prompt, false, i == 0);
    } while (engine::FindVariable(TheRun(), answer) == 0 && !answer.empty() && Session().input.lastChar != KeyEsc);
    if (Session().input.lastChar != KeyEsc) name.Assign(answer);
  }
}

bool ParseReal(std::string& text, Real6& value) {
  // Blanks around the number are cut off, so " 2,5 " is read as "2,5"; a text of blanks alone
  // leaves number empty.
  const std::string padded = text + ' ';
  const std::size_t first = padded.find_first_not_of(' ');
  std::string_view number;
  if (first != std::string::npos) {
    const std::size_t last = padded.find_last_not_of(' ');
    number = std::string_view(padded).substr(first, last - first + 1);
  }
  if (platform::TextToReal(WithDecimalPoint(number), value)) return true;
  text.assign(1, '\0');
  return false;
}

void EditLimit(std::string_view label, int which, Real6& value) {
  // Zero is kept out of the tiny case, although it too is below 0.0001.
  const bool tiny = !value.IsZero() && Abs(value) < Real6::FromDouble(0.0001);
  std::string text = screen::FormatReal(value, 9, tiny ? 3 : -1);
  const std::string prompt = std::string(label) + (which == 1 ? " - min :" : " - max :");
  // The offered text is rounded (and cut when its scientific form is
  // longer than the answer), so read back it would not always give the
  // value it shows: left as it is, it keeps the value itself.
  bool offered = true;
  for (;;) {
    // The flag is cleared to learn whether this one field was edited, then joined with its earlier
    // value. Without that, an untouched maximum would hide an edited minimum from EditRange.
    const bool changedBefore = Session().input.changed;
    Session().input.changed = false;
    if (which == 1) AskLine(text, 5, 2, LimitLength, prompt, false, true);
    else AskLine(text, 5, 4, LimitLength, prompt, false, false);
    const bool edited = Session().input.changed;
    Session().input.changed = changedBefore || edited;
    if (offered && !edited) return;
    // From here an unedited text no longer counts as the old value: after a failed answer it must
    // be parsed, and asked for again, until it is a number.
    offered = false;
    if (ParseReal(text, value)) return;
  }
}

bool EditRange(Real6& minimum, Real6& maximum, std::string_view label) {
  for (;;) {
    // Cleared on each pass, so the result tells of the last pass only. The limits typed in a
    // refused pass stay in minimum and maximum and are offered again.
    Session().input.changed = false;
    EditLimit(label, 1, minimum);
    EditLimit(label, 2, maximum);
    // Equal limits are refused too, as they span no range.
    if (minimum < maximum) return Session().input.changed;
    ShowMessageText({" Minimum skal v\x91re mindre end maksimum.", ""});
  }
}

void EditRangeTable() {
  ShowStatusKeyLine("CTRL \x1b / CTRL \x1a : Venstre / H\x9bjre.");
  screen::KeySet exitCharacters;
  exitCharacters.set(KeyEnter);
  exitCharacters.set(KeyEsc);
  screen::KeySet exitScanCodes;
  for (const std::uint8_t scan : {ScanUp, ScanDown, ScanCtrlLeft, ScanCtrlRight}) exitScanCodes.set(scan);
  // The same row as VariableTableRow() + 2, where the table writes the abscissa; rows 1 to 3 below
  // it are the curves. This must move with the table's layout.
  const int firstRow = screen::WindowHeight() / screen::Screen().cellHeight - 3;
  int row = 0;
  int column = 0;
  for (;;) {
    screen::SetForeground(row == 0 ? settings::TextColour() : settings::GraphColour(row));
    Session().input.cursor = 0;
    Real6& limit = views::RangeLimit(Session().viewSettings, views::RangeIndex(row, column));
    // Column 17 for the minimum and 29 for the maximum, the places WriteLimits uses.
    const int fieldColumn = 12 * column + 17;
    const int fieldRow = firstRow + row;
    Session().input.workString = screen::FormatReal(limit, TableWidth, TableDecimals);
    // Two decimals are what the table shows, not what the limit holds:
    // passing through a field must not round it.
    screen::LineField field{.text = Session().input.workString,
                            .cursor = Session().input.cursor,
                            .insertMode = Session().input.insertMode,
                            .column = fieldColumn,
                            .row = fieldRow,
                            .maxLength = TableInputLength,
                            .width = TableWidth,
                            .exitCharacters = exitCharacters,
                            .exitScanCodes = exitScanCodes,
                            .replaceOnFirstKey = true};
    const screen::LineEditResult key = screen::EditLine(field);
    Session().input.workString = field.text;
    Session().input.cursor = field.cursor;
    Session().input.insertMode = field.insertMode;
    const bool edited = field.changed;
    Session().input.lastChar = key.character;
    Session().input.lastScan = key.scanCode;
    Session().input.changed = Session().input.changed || edited;
    // This comes before the ESC test, so a field left by ESC is stored as well. A text that is no
    // number is not stored, and the write below puts the limit back on the screen.
    if (edited) ParseReal(Session().input.workString, limit);
    screen::WriteAt(fieldColumn, fieldRow, screen::FormatReal(limit, TableWidth, TableDecimals), false, false);
    if (key.character == KeyEsc) break;
    // Both directions wrap over four rows: down from 3 gives 4 % 4 = 0, up from 0 gives 3.
    if (key.character == KeyEnter || (key.character == 0 && key.scanCode == ScanDown)) row = (row + 1) % 4;
    else if (key.scanCode == ScanUp) row = (row + 3) % 4;
    else if (key.scanCode == ScanCtrlLeft || key.scanCode == ScanCtrlRight) column = 1 - column;
  }
  // The order is tested only after the editing, since a row's limits are typed one at a time and
  // may be reversed in between. Equal limits go to FixRange too.
  for (int r = 0; r <= 3; ++r)
    if (!(views::RangeLimit(Session().viewSettings, views::RangeIndex(r, 1)) > views::RangeLimit(Session().viewSettings, views::RangeIndex(r, 0)))) views::FixRange(Session().viewSettings, r);
  screen::SetForeground(settings::TextColour());
  ShowVariableTable(0, false);
  ShowKeyLines();
}

void ChooseColours() {
  ShowStatusKeyLine("\x1b / \x1a : Skift farver.");
  int n = 1;
  do {
    ShowCurveRow(n, true);
    ReadCommandKey();
    ShowCurveRow(n, false);
    // Up from 1 gives 2 % 3 + 1 = 3 and from 3 gives 4 % 3 + 1 = 2; down from 3 gives 1.
    if (IsScan(ScanUp)) n = (n + 1) % 3 + 1;
    else if (IsScan(ScanDown)) n = n % 3 + 1;
    else if (IsScan(ScanLeft)) settings::PrevGraphColour(n);
    else if (IsScan(ScanRight)) settings::NextGraphColour(n);
  } while (Session().key.LastChar != KeyEsc);
  // The ESC ends the colour choice, not the section.
  Session().key.LastChar = KeySpace;
  ShowKeyLines();
}

}  // namespace vimra::workbench
