#include "workbench/error_display.h"

#include <algorithm>
#include <string_view>

#include "platform/dos.h"
#include "screen/windows.h"
#include "workbench/help_window.h"
#include "workbench/messages.h"

namespace vimra::workbench {

namespace {

void Bell() { platform::WriteStdout("\a"); }

bool HasErrors(const lang::CompileError* list) { return list && list->next; }

// The first characters of a text; nothing for a negative count.
std::string Cut(std::string text, int length) {
  text.resize(static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(text.size()))));
  return text;
}

// A line ends at its CR, or at the end mark; past the end every line is
// empty.
std::size_t LineEnd(std::string_view text, std::size_t start) {
  std::size_t end = start;
  while (end < text.size() && text[end] != 13 && text[end] != 26) ++end;
  return end;
}

std::size_t NextLineStart(std::string_view text, std::size_t start) {
  const std::size_t end = LineEnd(text, start);
  if (end >= text.size() || text[end] != 13) return end;
  return std::min(end + 2, text.size());
}

void WriteErrors(int& row, std::string_view heading, const TextBuffer& text, const lang::CompileError* list) {
  if (!HasErrors(list)) return;
  screen::WriteAt(1, row, heading, false, false);
  ++row;
  ShowErrorList(row, text, list);
  ++row;
}

}  // namespace

int PrepareMessageLines(std::uint16_t code) { return PrepareMessageLines(ErrorMessageText(code)); }

int PrepareMessageLines(const MessageText& message) {
  ClearHelpLines();
  int line = 1;
  SetHelpLine(line++, message.first);
  if (!message.second.empty()) SetHelpLine(line++, message.second);
  SetHelpLine(line + 1, "  Tryk en taste.");
  return line + 3;
}

void ShowMessageText(const MessageText& message) {
  Bell();
  CloseHelp();
  ShowHelp(std::to_string(PrepareMessageLines(message)), false);
}

void ErrorMessage(std::uint16_t code) {
  if (code == 0) return;
  Bell();
  // An open help window with no help key of its own would take this as
  // the second press that closes it, and the message would not be shown.
  CloseHelp();
  if (code == 2) {
    ClearHelpLines();
    ShowHelp(std::to_string(HelpWindowLines + 1), true);
    const int previous = screen::CurrentWindowNumber();
    screen::SelectWindow(4, true);
    ShowCompileErrors();
    screen::SelectWindow(previous, true);
    // The editor shows its own text under the errors at once; anywhere
    // else the user reads them first, and that key is the caller's.
    if (!ShowErrorsOnEntry) ReadCommandKey();
    return;
  }
  ShowHelp(std::to_string(PrepareMessageLines(code)), false);
  if (code != 1) ModelStatus = 0;
}

void ShowCompileErrors() {
  int row = 2;
  WriteErrors(row, "Fejl i \"V\x92RDIER\" :", ValuesText, ValuesErrors);
  WriteErrors(row, "Fejl i \"MODEL\" :", ModelText, ModelErrors);
}

std::vector<ErrorRow> ErrorListRows(const TextBuffer& text, const lang::CompileError* list, int width, int firstRow,
                                    int height) {
  const std::string_view source = TextView(text);
  std::vector<ErrorRow> rows;
  int row = firstRow;
  int lastLine = 0;
  std::size_t lineStart = 0;  // where line lastLine + 1 begins
  for (const lang::CompileError* error = list; error && error->next; error = error->next) {
    if (row + 1 >= height) break;
    if (error->line > lastLine) {
      for (int line = lastLine + 2; line <= error->line; ++line) lineStart = NextLineStart(source, lineStart);
      const std::string_view line = source.substr(lineStart, LineEnd(source, lineStart) - lineStart);
      rows.push_back({1, Cut(std::string(line), width)});
      ++row;
      lastLine = error->line;
      lineStart = NextLineStart(source, lineStart);
    }
    const std::string message = error->message.Str();
    const int length = static_cast<int>(message.size());
    const int column = error->column;
    // The caret stands under the faulty column, the message to its left
    // where there is room, else to its right.
    if (length + 1 < column) rows.push_back({column - length - 1, Cut(message + " ^", width - column + length)});
    else rows.push_back({column, Cut("^ " + message, width - column - 1)});
    ++row;
  }
  return rows;
}

void ShowErrorList(int& row, const TextBuffer& text, const lang::CompileError* list) {
  const std::vector<ErrorRow> rows = ErrorListRows(text, list, screen::WindowWidth() / screen::CellWidth, row,
                                                   screen::WindowHeight() / screen::CellHeight);
  for (const ErrorRow& written : rows) screen::WriteAt(written.column, row++, written.text, false, false);
}

}  // namespace vimra::workbench
