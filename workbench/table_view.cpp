#include "workbench/table_view.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "engine/step_driver.h"
#include "platform/codepage.h"
#include "platform/danish_case.h"
#include "platform/dos.h"
#include "platform/safe_files.h"
#include "screen/keyboard.h"
#include "screen/low_level.h"
#include "screen/number_format.h"
#include "screen/pace.h"
#include "screen/screen_state.h"
#include "screen/windows.h"
#include "settings/settings_file.h"
#include "workbench/error_display.h"
#include "workbench/graph_view.h"
#include "workbench/help_window.h"
#include "lang/model_files.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"
#include "workbench/run_pace.h"
#include "workbench/session.h"
#include "workbench/variable_choice.h"
#include "views/table_drawing.h"
#include "workbench/workbench_state.h"

namespace vimra::workbench {

namespace {

constexpr std::string_view NextPageHint = "Tryk MELLEMRUM for n\x91ste side.";

TableRecord& Table() { return Session().table; }

views::Table TableToDraw() {
  return {TheRun(), Session().viewSettings, Session().graph.drawing, Table().layout, Session().sections.CurrentCurve};
}

// In the current text style, which the callers have made centred.
void WriteMessage(std::string_view text) {
  screen::WriteTextAt(Table().layout.centre, screen::WindowHeight() - 6, text);
}

void KeepShownRow() {
  std::vector<std::optional<platform::Real6>>& kept = Table().shownRows.rows.emplace_back();
  for (const std::uint8_t n : Table().shownRows.variables)
    kept.push_back(TheRun().current.present[n] != 0 ? std::optional(TheRun().current.values[n]) : std::nullopt);
}

void WriteRow(int row) {
  KeepShownRow();
  views::DrawTableRow(TableToDraw(), row);
}

// A key typed while the page fills: H and a digit fire that event at this
// row, "+" and "-" change the pace; any other key is dropped, so that
// nothing typed ahead acts on the finished page.
void TakeKeyAt(int row) {
  ReadCommandKey();
  if (platform::UpCaseDanish(static_cast<char>(Session().key.LastChar)) == 'H') {
    WriteMessage("H\x91ndelse : ( 0 - 9 / ESC )");
    do ReadCommandKey();
    while (!(Session().key.LastChar >= '0' && Session().key.LastChar <= '9') && Session().key.LastChar != KeyEsc);
    if (Session().key.LastChar != KeyEsc) {
      const int event = Session().key.LastChar - '0';
      engine::ActivateEvent(TheRun(), event, Session().model.ModelStatus);
      Session().table.eventMarks[static_cast<std::size_t>(row)] = static_cast<std::uint8_t>(event);
    }
    WriteMessage("  H : Aktiver h\x91ndelse.   ");
  } else {
    TakePaceKey(Session().key.LastChar);
  }
  Session().key.KeyPending = false;
  Session().key.LastChar = KeySpace;
}

// The next row's time at the pace; keys typed meanwhile act at this row.
void AwaitRow(int row) {
  for (;;) {
    const bool due = screen::AwaitStep();
    if (screen::KeyWaiting()) {
      TakeKeyAt(row);
      ResumeWatchedPace();
    }
    if (due) return;
  }
}

void ForgetShownRows() {
  Table().shownRows = {};
  Table().shownRows.names.emplace_back(Session().viewSettings.xName.View());
  Table().shownRows.variables.push_back(Session().graph.drawing.xNumber);
  for (std::size_t curve = 0; curve < Session().graph.drawing.yNumbers.size(); ++curve) {
    if (Session().graph.drawing.yNumbers[curve] == 0) continue;
    Table().shownRows.names.emplace_back(Session().viewSettings.yNames[curve].View());
    Table().shownRows.variables.push_back(Session().graph.drawing.yNumbers[curve]);
  }
}

// The rows as a Danish spreadsheet opens a file: fields between semicolons,
// a decimal comma, UTF-8 marked as such, CR LF.
std::string ShownRowsAsCsv() {
  std::string csv = "\xEF\xBB\xBF";
  for (std::size_t i = 0; i < Table().shownRows.names.size(); ++i)
    csv += (i ? ";" : "") + platform::Cp865ToUtf8(Table().shownRows.names[i]);
  csv += "\r\n";
  for (const auto& row : Table().shownRows.rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i) csv += ';';
      if (row[i]) screen::AppendCsvNumber(csv, *row[i], ',');
    }
    csv += "\r\n";
  }
  return csv;
}

// On the key strip's last row, which holds nothing but the pace at its
// right end, under the first of the keys' texts.
void WriteStripNote(const std::string& text) {
  constexpr int NoteColumn = 5, NoteRow = 5;
  const int previous = screen::CurrentWindowNumber();
  screen::SelectWindow(3, true);
  screen::WriteAt(NoteColumn, NoteRow, text + screen::Blanks(Table().stripNoteLength - static_cast<int>(text.size())),
                  false, false);
  screen::SelectWindow(previous, false);
  Table().stripNoteLength = static_cast<int>(text.size());
}

// F8: the rows shown so far into the next free NAME01.CSV ... NAME99.CSV of
// the folder the model system works in, named after the model.
void SaveShownRows() {
  if (Table().shownRows.rows.empty()) {
    screen::Bell();
    return;
  }
  std::string base = lang::ModelFileNames(Session().model.ModelName.empty() ? "TABEL" : Session().model.ModelName).model;
  base.erase(base.rfind('.'));
  base.erase(0, base.find_last_of("/\\") + 1);
  std::string name;
  for (int n = 1; n <= 99 && name.empty(); ++n) {
    const std::string candidate = base + (n < 10 ? "0" : "") + std::to_string(n) + ".CSV";
    if (!platform::NameExists(candidate)) name = candidate;
  }
  const platform::NewFile file{name, ShownRowsAsCsv()};
  if (name.empty() || !platform::ReplaceFileSet(std::span(&file, 1))) {
    ErrorMessage(screen::WriteFailed);
    return;
  }
  WriteStripNote("Tabellen er gemt i " + name + ".");
}

// A new run and its first page; a run that cannot even start says why, and
// leaves no page of an earlier run to go on with.
void StartTable(bool drawOnly) {
  StartRun();
  ForgetShownRows();
  if (TheRun().current.RunState() == engine::Stopped) {
    Session().table.pageShown = false;
    screen::SetTextSize(1, 1);
    WriteMessage("Beregningerne er standset.");
    screen::ResetTextStyle();
    ErrorMessage(Session().model.ModelStatus);
    return;
  }
  Session().table.pageShown = true;
  ShowTablePage({.first = true, .drawOnly = drawOnly});
}

bool IsKey(std::uint8_t character, std::uint8_t scan, ScanCode wanted) { return character == 0 && scan == wanted; }

// After a page the strip says at what pace the next one fills.
void EndPagePace(const TablePage& page) {
  if (page.redraw) return;
  if (page.drawOnly) HidePace();
  else ShowPaceHint();
}

}  // namespace

void ShowTableHeader() { views::ShowTableHeader(TableToDraw()); }

void ShowTablePage(const TablePage& page) {
  engine::SaveViewPosition(TheRun());
  // A redraw shows the rows of the page again, and keeps them anew.
  if (page.redraw) Table().shownRows.rows.resize(Table().shownRows.pageStart);
  else Table().shownRows.pageStart = Table().shownRows.rows.size();
  Table().pageIsFirst = page.first;
  screen::SetTextSize(1, 1);
  screen::SetForeground(settings::TextColour());
  if (!page.drawOnly && !page.redraw) WriteMessage("H : Aktiver h\x91ndelse.");
  // A redraw shows again what was watched already, at once. While the page
  // fills, the short pace stands where the hint for the next page stood.
  if (!page.redraw) {
    if (!page.drawOnly) HidePaceHint();
    StartWatchedPace();
  }
  const int last = views::LastRow();
  for (int row = views::FirstTableRow; row <= last; ++row) {
    if (!views::RowTakesStep(row, page.first)) {
      views::BlankRow(TableToDraw(), row);
      continue;
    }
    WriteRow(row);
    engine::Step(TheRun(), false, Session().model.ModelStatus);
    if (TheRun().current.RunState() == engine::Stopped) {
      Session().table.pageShown = false;
      WriteMessage("Beregningerne er standset.");
      ClearTableRows(row + 1);
      EndPagePace(page);
      // The normal end of a run has code 0 and shows nothing.
      ErrorMessage(Session().model.ModelStatus);
      return;
    }
    std::uint8_t& mark = Session().table.eventMarks[static_cast<std::size_t>(row)];
    if (mark != NoEvent) {
      if (page.redraw) engine::ActivateEvent(TheRun(), mark, Session().model.ModelStatus);
      else mark = NoEvent;
    }
    if (page.drawOnly) AwaitUnwatchedStep();
    else if (!page.redraw) AwaitRow(row);
  }
  EndPagePace(page);
  if (!page.drawOnly) WriteMessage(NextPageHint);
  screen::ResetTextStyle();
}

void ClearTableRows(int firstRow) { views::ClearTableRows(TableToDraw(), firstRow); }

void ShowEmptyTable() {
  Table().layout = views::TableLayoutFor(screen::WindowWidth(), Session().sections.WindowMode, Session().help.HelpShown);
  views::DrawRules(TableToDraw());
  ShowTableHeader();
}

void TableView(bool drawOnly) {
  if (drawOnly) {
    // The demonstration shows the table in the half it has, in two columns.
    Table().layout = {screen::WindowWidth() / 2, 2};
    views::DrawRules(TableToDraw());
    ShowTableHeader();
    if (!Session().model.Compiled) CompileModel();
    if (Session().model.Compiled) StartTable(true);
    return;
  }
  if (!CompileForView()) return;
  Session().table.pageShown = false;
  Session().table.eventMarks.fill(NoEvent);
  Table().shownRows = {};
  Table().stripNoteLength = 0;
  ShowEmptyTable();
  ShowPaceHint();
  for (;;) {
    NextSectionKey();
    // The actions read keys of their own; the key of this pass is kept.
    const std::uint8_t character = Session().key.LastChar;
    const std::uint8_t scan = Session().key.LastScan;
    screen::SetTextSize(1, 1);
    WriteMessage(screen::Blanks(30));
    screen::ResetTextStyle();
    if (Table().stripNoteLength > 0) WriteStripNote("");
    if (IsNavigationKey()) break;
    const bool space = character == ' ';
    const bool ctrlLeft = IsKey(character, scan, ScanCtrlLeft);
    const bool ctrlRight = IsKey(character, scan, ScanCtrlRight);
    const bool f1 = IsKey(character, scan, ScanF1);
    const bool paceKey = character == '+' || character == '-';
    const bool f8 = IsKey(character, scan, ScanF8);
    if (space) {
      if (Session().table.pageShown) ShowTablePage({});
    } else if (f1) {
      StartTable(false);
    } else if (IsKey(character, scan, ScanF2)) {
      ChooseVariables("variabel");
      ShowKeyLines();
      ShowPaceHint();
      ShowTableHeader();
    } else if (IsKey(character, scan, ScanF7)) {
      ClearTableRows(views::FirstTableRow);
    } else if (f8) {
      SaveShownRows();
      if (Session().table.pageShown) {
        screen::SetTextSize(1, 1);
        WriteMessage("Tryk MELLEMRUM for n\x91ste side.");
        screen::ResetTextStyle();
      }
    } else if ((ctrlLeft || ctrlRight) && Table().layout.columns == 2) {
      Session().sections.CurrentCurve = NextCurve(Session().sections.CurrentCurve, ctrlRight);
      ShowTableHeader();
      if (Session().table.pageShown) {
        engine::RestoreViewPosition(TheRun());
        ShowTablePage({.first = Table().pageIsFirst, .redraw = true});
      }
    } else if (paceKey) {
      TakeIdlePaceKey(character);
      // The page still waits for SPACE, and goes on at the new pace.
      if (Session().table.pageShown) {
        screen::SetTextSize(1, 1);
        WriteMessage(NextPageHint);
        screen::ResetTextStyle();
      }
    }
    // Saving the rows leaves the page to go on with.
    if (!(space || f1 || ctrlLeft || ctrlRight || paceKey || f8)) Session().table.pageShown = false;
  }
  // A redraw that stopped short of where the page had gone leaves the rows
  // written beyond it in the file.
  FinishTableOutput(std::max(TheRun().stepNumber, TheRun().writtenSteps) - 1);
}

}  // namespace vimra::workbench
