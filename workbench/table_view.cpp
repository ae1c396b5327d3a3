#include "workbench/table_view.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "engine/step_driver.h"
#include "platform/codepage.h"
#include "platform/dos.h"
#include "platform/safe_files.h"
#include "platform/danish_case.h"
#include "screen/keyboard.h"
#include "screen/low_level.h"
#include "screen/number_format.h"
#include "screen/pace.h"
#include "screen/windows.h"
#include "settings/settings_file.h"
#include "workbench/error_display.h"
#include "workbench/graph_view.h"
#include "workbench/help_window.h"
#include "workbench/model_files.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"
#include "workbench/run_pace.h"
#include "workbench/variable_choice.h"
#include "workbench/workbench_state.h"

namespace vimra::workbench {

std::array<std::uint8_t, EventMarkCount> EventMarks = [] {
  std::array<std::uint8_t, EventMarkCount> marks;
  marks.fill(NoEvent);
  return marks;
}();
bool TableShown = false;

TableLayout TableLayoutFor(int windowWidth, int windowMode, bool helpShown) {
  TableLayout layout{windowWidth / 2, 2};
  if (windowMode == 2) {
    if (helpShown) layout.centre /= 2;
    else layout.columns = 4;
  }
  return layout;
}

int ColumnCentre(const TableLayout& layout, int column, int cellWidth) {
  return layout.centre + (2 * column - layout.columns + 1) * 8 * cellWidth;
}

std::vector<int> DividerColumns(const TableLayout& layout, int cellWidth) {
  std::vector<int> columns;
  for (int k = 1 - layout.columns / 2; k <= layout.columns / 2 - 1; ++k)
    columns.push_back(layout.centre + 16 * cellWidth * k);
  return columns;
}

int LastTableRow(int windowHeight, int cellHeight) {
  return std::min(windowHeight / cellHeight - 2, EventMarkCount - 1);
}

namespace {

constexpr int HeadRow = 7;
constexpr int RuleRow = 14;
constexpr int ValueWidth = 10;
constexpr std::string_view NextPageHint = "Tryk MELLEMRUM for n\x91ste side.";

TableLayout layout;
// The page on show began its run, so that a redraw of it leaves the same
// row empty and meets its events at the same steps.
bool pageIsFirst = false;

// The rows the run has shown, the start row first, for F8 to save: the x
// variable and each chosen curve, as they were when F1 started the run.
struct ShownRows {
  std::vector<std::string> names;
  std::vector<std::uint8_t> variables;
  std::vector<std::vector<std::optional<platform::Real6>>> rows;
  std::size_t pageStart = 0;  // the rows before the page on show
};
ShownRows shown;
// The length of the note F8 left on the key strip, blanked at the next key.
int stripNoteLength = 0;

int LastRow() { return LastTableRow(screen::WindowHeight(), screen::CellHeight); }

void UseTextColour() { screen::SetForeground(settings::TextColour()); }

// In the current text style, which the callers have made centred.
void WriteMessage(std::string_view text) {
  screen::WriteTextAt(layout.centre, screen::WindowHeight() - 6, text);
}

void DrawRules() {
  UseTextColour();
  const int half = 8 * screen::CellWidth * layout.columns;
  screen::DrawLine(layout.centre - half, RuleRow, layout.centre + half, RuleRow);
  for (int x : DividerColumns(layout, screen::CellWidth)) screen::DrawLine(x, 1, x, screen::WindowHeight() - 16);
}

void BlankRow(int row) {
  const int y = RowPixel(row, screen::CellHeight);
  for (int column = 0; column < layout.columns; ++column) WriteCell(column, y, screen::Blanks(ValueWidth));
}

void WriteCurveValue(int column, int curve, int y) {
  const std::uint8_t variable = YNumbers[static_cast<std::size_t>(curve - 1)];
  screen::SetForeground(settings::GraphColour(curve));
  // A table variable has no value in the steps beyond its elements.
  WriteCell(column, y,
            Model.Run->current.present[variable] != 0
                ? screen::FormatReal(Model.Run->current.values[variable], ValueWidth, 3)
                : screen::Blanks(ValueWidth));
}

void KeepShownRow() {
  std::vector<std::optional<platform::Real6>>& kept = shown.rows.emplace_back();
  for (const std::uint8_t n : shown.variables)
    kept.push_back(Model.Run->current.present[n] != 0 ? std::optional(Model.Run->current.values[n]) : std::nullopt);
}

void WriteRow(int row) {
  KeepShownRow();
  const int y = RowPixel(row, screen::CellHeight);
  UseTextColour();
  WriteCell(0, y, screen::FormatReal(Model.Run->current.values[XNumber], ValueWidth, 3));
  if (layout.columns == 2) {
    WriteCurveValue(1, Sections.CurrentCurve, y);
  } else {
    for (int curve = 1; curve <= 3; ++curve) WriteCurveValue(curve, curve, y);
  }
  UseTextColour();
}

// A key typed while the page fills: H and a digit fire that event at this
// row, "+" and "-" change the pace; any other key is dropped, so that
// nothing typed ahead acts on the finished page.
void TakeKeyAt(int row) {
  ReadCommandKey();
  if (platform::UpCaseDanish(static_cast<char>(Key.LastChar)) == 'H') {
    WriteMessage("H\x91ndelse : ( 0 - 9 / ESC )");
    do ReadCommandKey();
    while (!(Key.LastChar >= '0' && Key.LastChar <= '9') && Key.LastChar != KeyEsc);
    if (Key.LastChar != KeyEsc) {
      const int event = Key.LastChar - '0';
      engine::ActivateEvent(*Model.Run, event, Model.ModelStatus);
      EventMarks[static_cast<std::size_t>(row)] = static_cast<std::uint8_t>(event);
    }
    WriteMessage("  H : Aktiver h\x91ndelse.   ");
  } else {
    TakePaceKey(Key.LastChar);
  }
  Key.KeyPending = false;
  Key.LastChar = KeySpace;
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
  shown = {};
  shown.names.emplace_back(ViewSettings.xName.View());
  shown.variables.push_back(XNumber);
  for (std::size_t curve = 0; curve < YNumbers.size(); ++curve) {
    if (YNumbers[curve] == 0) continue;
    shown.names.emplace_back(ViewSettings.yNames[curve].View());
    shown.variables.push_back(YNumbers[curve]);
  }
}

// The rows as a Danish spreadsheet opens a file: fields between semicolons,
// a decimal comma, UTF-8 marked as such, CR LF.
std::string ShownRowsAsCsv() {
  std::string csv = "\xEF\xBB\xBF";
  for (std::size_t i = 0; i < shown.names.size(); ++i) csv += (i ? ";" : "") + platform::Cp865ToUtf8(shown.names[i]);
  csv += "\r\n";
  for (const auto& row : shown.rows) {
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
  screen::WriteAt(NoteColumn, NoteRow, text + screen::Blanks(stripNoteLength - static_cast<int>(text.size())), false,
                  false);
  screen::SelectWindow(previous, false);
  stripNoteLength = static_cast<int>(text.size());
}

// F8: the rows shown so far into the next free NAME01.CSV ... NAME99.CSV of
// the folder the model system works in, named after the model.
void SaveShownRows() {
  if (shown.rows.empty()) {
    screen::Bell();
    return;
  }
  std::string base = ModelFileNames(Model.ModelName.empty() ? "TABEL" : Model.ModelName).model;
  base.erase(base.rfind('.'));
  base.erase(0, base.find_last_of("/\\") + 1);
  std::string name;
  for (int n = 1; n <= 99 && name.empty(); ++n) {
    const std::string candidate = base + (n < 10 ? "0" : "") + std::to_string(n) + ".CSV";
    if (!platform::NameExists(candidate)) name = candidate;
  }
  const platform::NewFile file{name, ShownRowsAsCsv()};
  if (name.empty() || !platform::ReplaceFileSet(std::span(&file, 1))) {
    ErrorMessage(WriteFailed);
    return;
  }
  WriteStripNote("Tabellen er gemt i " + name + ".");
}

// A new run and its first page; a run that cannot even start says why, and
// leaves no page of an earlier run to go on with.
void StartTable(bool drawOnly) {
  StartRun();
  ForgetShownRows();
  if (Model.Run->current.RunState() == engine::Stopped) {
    TableShown = false;
    screen::SetTextSize(1, 1);
    WriteMessage("Beregningerne er standset.");
    screen::ResetTextStyle();
    ErrorMessage(Model.ModelStatus);
    return;
  }
  TableShown = true;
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

void ShowTableHeader() {
  screen::SetTextSize(1, 1);
  UseTextColour();
  for (int column = 0; column < layout.columns; ++column) WriteCell(column, HeadRow, screen::Blanks(15));
  WriteCell(0, HeadRow, ViewSettings.xName.View());
  if (layout.columns == 2) {
    screen::SetForeground(settings::GraphColour(Sections.CurrentCurve));
    WriteCell(1, HeadRow, ViewSettings.yNames[static_cast<std::size_t>(Sections.CurrentCurve - 1)].View());
  } else {
    for (int curve = 1; curve <= 3; ++curve) {
      screen::SetForeground(settings::GraphColour(curve));
      WriteCell(curve, HeadRow, ViewSettings.yNames[static_cast<std::size_t>(curve - 1)].View());
    }
  }
  UseTextColour();
  screen::ResetTextStyle();
}

void ShowTablePage(const TablePage& page) {
  engine::SaveViewPosition(*Model.Run);
  // A redraw shows the rows of the page again, and keeps them anew.
  if (page.redraw) shown.rows.resize(shown.pageStart);
  else shown.pageStart = shown.rows.size();
  pageIsFirst = page.first;
  screen::SetTextSize(1, 1);
  UseTextColour();
  if (!page.drawOnly && !page.redraw) WriteMessage("H : Aktiver h\x91ndelse.");
  // A redraw shows again what was watched already, at once. While the page
  // fills, the short pace stands where the hint for the next page stood.
  if (!page.redraw) {
    if (!page.drawOnly) HidePaceHint();
    StartWatchedPace();
  }
  const int last = LastRow();
  for (int row = FirstTableRow; row <= last; ++row) {
    if (!RowTakesStep(row, page.first)) {
      BlankRow(row);
      continue;
    }
    WriteRow(row);
    engine::Step(*Model.Run, false, Model.ModelStatus);
    if (Model.Run->current.RunState() == engine::Stopped) {
      TableShown = false;
      WriteMessage("Beregningerne er standset.");
      ClearTableRows(row + 1);
      EndPagePace(page);
      // The normal end of a run has code 0 and shows nothing.
      ErrorMessage(Model.ModelStatus);
      return;
    }
    std::uint8_t& mark = EventMarks[static_cast<std::size_t>(row)];
    if (mark != NoEvent) {
      if (page.redraw) engine::ActivateEvent(*Model.Run, mark, Model.ModelStatus);
      else mark = NoEvent;
    }
    if (page.drawOnly) AwaitUnwatchedStep();
    else if (!page.redraw) AwaitRow(row);
  }
  EndPagePace(page);
  if (!page.drawOnly) WriteMessage(NextPageHint);
  screen::ResetTextStyle();
}

void ClearTableRows(int firstRow) {
  screen::SetTextSize(1, 1);
  for (int row = firstRow; row <= LastRow(); ++row) BlankRow(row);
  screen::ResetTextStyle();
}

void WriteCell(int column, int y, std::string_view text) {
  screen::WriteTextAt(ColumnCentre(layout, column, screen::CellWidth), y, text);
}

void ShowEmptyTable() {
  layout = TableLayoutFor(screen::WindowWidth(), Sections.WindowMode, Help.HelpShown);
  DrawRules();
  ShowTableHeader();
}

void TableView(bool drawOnly) {
  if (drawOnly) {
    // The demonstration shows the table in the half it has, in two columns.
    layout = {screen::WindowWidth() / 2, 2};
    DrawRules();
    ShowTableHeader();
    if (!Model.Compiled) CompileModel();
    if (Model.Compiled) StartTable(true);
    return;
  }
  if (!CompileForView()) return;
  TableShown = false;
  EventMarks.fill(NoEvent);
  shown = {};
  stripNoteLength = 0;
  ShowEmptyTable();
  ShowPaceHint();
  for (;;) {
    NextSectionKey();
    // The actions read keys of their own; the key of this pass is kept.
    const std::uint8_t character = Key.LastChar;
    const std::uint8_t scan = Key.LastScan;
    screen::SetTextSize(1, 1);
    WriteMessage(screen::Blanks(30));
    screen::ResetTextStyle();
    if (stripNoteLength > 0) WriteStripNote("");
    if (IsNavigationKey()) break;
    const bool space = character == ' ';
    const bool ctrlLeft = IsKey(character, scan, ScanCtrlLeft);
    const bool ctrlRight = IsKey(character, scan, ScanCtrlRight);
    const bool f1 = IsKey(character, scan, ScanF1);
    const bool paceKey = character == '+' || character == '-';
    const bool f8 = IsKey(character, scan, ScanF8);
    if (space) {
      if (TableShown) ShowTablePage({});
    } else if (f1) {
      StartTable(false);
    } else if (IsKey(character, scan, ScanF2)) {
      ChooseVariables("variabel");
      ShowKeyLines();
      ShowPaceHint();
      ShowTableHeader();
    } else if (IsKey(character, scan, ScanF7)) {
      ClearTableRows(FirstTableRow);
    } else if (f8) {
      SaveShownRows();
      if (TableShown) {
        screen::SetTextSize(1, 1);
        WriteMessage("Tryk MELLEMRUM for n\x91ste side.");
        screen::ResetTextStyle();
      }
    } else if ((ctrlLeft || ctrlRight) && layout.columns == 2) {
      Sections.CurrentCurve = NextCurve(Sections.CurrentCurve, ctrlRight);
      ShowTableHeader();
      if (TableShown) {
        engine::RestoreViewPosition(*Model.Run);
        ShowTablePage({.first = pageIsFirst, .redraw = true});
      }
    } else if (paceKey) {
      TakeIdlePaceKey(character);
      // The page still waits for SPACE, and goes on at the new pace.
      if (TableShown) {
        screen::SetTextSize(1, 1);
        WriteMessage(NextPageHint);
        screen::ResetTextStyle();
      }
    }
    // Saving the rows leaves the page to go on with.
    if (!(space || f1 || ctrlLeft || ctrlRight || paceKey || f8)) TableShown = false;
  }
  // A redraw that stopped short of where the page had gone leaves the rows
  // written beyond it in the file.
  FinishTableOutput(std::max(Model.Run->stepNumber, Model.Run->writtenSteps) - 1);
}

}  // namespace vimra::workbench
