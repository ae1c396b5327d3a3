#include "workbench/error_display.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "engine/faults.h"
#include "lang/table_files.h"
#include "screen/low_level.h"
#include "screen/screen_state.h"
#include "screen/windows.h"
#include "workbench/help_window.h"
#include "screen/messages.h"
#include "workbench/model_state.h"
#include "workbench/session.h"
#include "workbench/workbench_state.h"

namespace vimra::workbench {

namespace {

bool HasErrors(const lang::CompileError* list) { return list && list->next; }

// The first characters of a text; nothing for a negative count.
std::string Cut(std::string text, int length) {
  text.resize(static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(text.size()))));
  return text;
}

// Where a row of at most width characters ends in text, and where the next
// row starts: at the last blank that fits, else at the width.
std::pair<std::size_t, std::size_t> RowBreak(std::string_view text, int width) {
  const std::size_t most = static_cast<std::size_t>(std::max(width, 1));
  if (text.size() <= most) return {text.size(), text.size()};
  const std::size_t blank = text.rfind(' ', most);
  if (blank == std::string_view::npos || blank == 0) return {most, most};
  return {blank, blank + 1};
}

std::vector<std::string> Wrapped(std::string_view text, int width) {
  std::vector<std::string> rows;
  do {
    const auto [end, next] = RowBreak(text, width);
    rows.emplace_back(text.substr(0, end));
    text.remove_prefix(next);
  } while (!text.empty());
  return rows;
}

// A message line in the help window's rows; the rows after the first start
// with a blank, as every message does.
void SetMessageLines(int& line, std::string_view text) {
  std::string rest(text);
  for (;;) {
    const auto [end, next] = RowBreak(rest, HelpWindowColumns);
    SetHelpLine(line++, rest.substr(0, end));
    if (next >= rest.size()) return;
    rest = " " + rest.substr(next);
  }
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

// The error window that stays open, over the half the user is not working
// in, with the lists write puts in it.
template <class Write>
void OpenErrorWindow(Write write) {
  ClearHelpLines();
  ShowHelp(std::to_string(Session().startup.HelpWindowLines + 1), true);
  const int previous = screen::CurrentWindowNumber();
  screen::SelectWindow(4, true);
  write();
  screen::SelectWindow(previous, true);
}

}  // namespace

int PrepareMessageLines(std::uint16_t code) { return PrepareMessageLines(screen::ErrorMessageText(code)); }

int PrepareMessageLines(const screen::MessageText& message) {
  ClearHelpLines();
  int line = 1;
  SetMessageLines(line, message.first);
  if (!message.second.empty()) SetMessageLines(line, message.second);
  SetHelpLine(line + 1, "  Tryk en taste.");
  return line + 3;
}

void ShowMessageText(const screen::MessageText& message) {
  screen::Bell();
  CloseHelp();
  ShowHelp(std::to_string(PrepareMessageLines(message)), false);
}

void ErrorMessage(std::uint16_t code) {
  if (code == screen::NoMessage) return;
  screen::Bell();
  // An open help window with no help key of its own would take this as
  // the second press that closes it, and the message would not be shown.
  CloseHelp();
  if (code == screen::CompileErrorList) {
    OpenErrorWindow(ShowCompileErrors);
    // The editor shows its own text under the errors at once; anywhere
    // else the user reads them first, and that key is the caller's.
    if (!Session().model.ShowErrorsOnEntry) ReadCommandKey();
    return;
  }
  ShowHelp(std::to_string(PrepareMessageLines(code)), false);
  if (code != screen::NoModel) Session().model.ModelStatus = screen::NoMessage;
}

void FinishTableOutput(std::int32_t rows) {
  if (engine::FinishTableFile(TheRun(), rows)) return;
  // The message takes a key of its own; the one that left the section is
  // still to be acted on.
  const KeyRecord leaving = Session().key;
  ErrorMessage(static_cast<std::uint16_t>(engine::TableFileWriteError << 8));
  Session().key = leaving;
}

void ShowCompileErrors() {
  int row = 2;
  WriteErrors(row, "Fejl i \"V\x92RDIER\" :", Session().model.ValuesText, Session().model.ValuesErrors);
  WriteErrors(row, "Fejl i \"MODEL\" :", Session().model.ModelText, Session().model.ModelErrors);
}

void ShowAnimationErrors(const std::vector<lang::AnimationError>& errors) {
  // As a list of the compiler's own records, ending in an unfilled one.
  std::vector<lang::CompileError> list(errors.size() + 1);
  for (std::size_t i = 0; i < errors.size(); ++i) {
    list[i].line = errors[i].line;
    list[i].column = errors[i].column;
    list[i].message.Assign(errors[i].message);
    list[i].next = &list[i + 1];
  }
  screen::Bell();
  CloseHelp();
  OpenErrorWindow([&list] {
    int row = 2;
    WriteErrors(row, "Fejl i \"ANIMATION\" :", Session().model.Animation, list.data());
  });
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
    // where there is room, else to its right; a message too long for either
    // side goes whole onto the rows below, over the window's whole width.
    const int room = width - 2;  // the last column a row may fill
    if (length + 1 < column) {
      rows.push_back({column - length - 1, Cut(message + " ^", width - column + length)});
      ++row;
    } else if (column + 1 + length <= room) {
      rows.push_back({column, "^ " + message});
      ++row;
    } else {
      rows.push_back({column, Cut("^", width - column - 1)});
      ++row;
      for (const std::string& piece : Wrapped(message, room)) {
        if (row >= height) break;
        rows.push_back({1, piece});
        ++row;
      }
    }
  }
  return rows;
}

void ShowErrorList(int& row, const TextBuffer& text, const lang::CompileError* list) {
  const std::vector<ErrorRow> rows = ErrorListRows(text, list, screen::WindowWidth() / screen::Screen().cellWidth, row,
                                                   screen::WindowHeight() / screen::Screen().cellHeight);
  for (const ErrorRow& written : rows) screen::WriteAt(written.column, row++, written.text, false, false);
}

}  // namespace vimra::workbench
