/*
 * Keeps one measured data set in Session().data and takes it from reading to drawing, comparison
 * with runs and saving. A chosen file or pasted text is read into a local DataFile first and
 * replaces the loaded one only when its report is Ok; then its columns are matched, with questions
 * where needed, and its points drawn. Data loaded with a model is only stored, and its matching
 * waits for MatchDataOnEntry. The matched flag gates drawing and tallying. For a run,
 * StartDataTally must come before TallyDataStep, and ShowDeviation turns the tally into the note
 * that RestoreDeviation can write again.
 */
#include "workbench/data_overlay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <vector>

#include "engine/step_driver.h"
#include "lang/names.h"
#include "graphics/bgi/graphics.h"
#include "platform/codepage.h"
#include "platform/danish_case.h"
#include "graphics/display/display.h"
#include "platform/dos.h"
#include "platform/real6.h"
#include "screen/axes.h"
#include "screen/low_level.h"
#include "screen/windows.h"
#include "settings/settings_file.h"
#include "workbench/error_display.h"
#include "workbench/library_view.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"
#include "workbench/session.h"
#include "views/graph_drawing.h"
#include "views/view_settings.h"
#include "workbench/workbench_state.h"

namespace vimra::workbench {

namespace bgi = platform::bgi;
using platform::Real6;

namespace {

constexpr int StripNoteRow = 5;
// The strip's last row: what is left of the pace at its end, of the hint
// to resume at column 37, and the whole row before the pace's field.
constexpr int LeftOfPace = 43;
constexpr int LeftOfResumeHint = 36;
constexpr int WholeRow = 69;
constexpr int AnswerLength = 15;

constexpr std::string_view ClipboardName = "udklipsholderen";

// Gathers what columns may be matched to: the plain variables among the global names, which are
// numbered from 1, and the names on the axes. Empty curve names are skipped, so a position in
// curves need not be the same position in yNames.
analysis::ModelVariables VariablesOfModel() {
  analysis::ModelVariables model;
  const lang::NameTableRecord& names = TheRun().model.names;
  for (int n = 1; n <= names.globalCount; ++n)
    if (lang::KindOf(names, static_cast<std::uint8_t>(n)) == lang::PlainVariable) model.names.push_back(names.names[n]);
  model.abscissa = Session().viewSettings.xName.Str();
  for (const auto& y : Session().viewSettings.yNames)
    if (!y.Empty()) model.curves.push_back(y.Str());
  return model;
}

// Each column that matches no variable is asked for, as F2 asks; an empty
// answer or ESC leaves the column out.
void MatchAsking() {
  const analysis::ModelVariables model = VariablesOfModel();
  // The list is made once, before any answer is taken, so an answer for one column does not change
  // which others are asked for.
  const std::vector<std::size_t> unmatched = analysis::MatchColumns(Session().data.data, model);
  for (std::size_t k = 0; k < unmatched.size(); ++k) {
    const std::size_t column = unmatched[k];
    const std::string prompt = analysis::ColumnQuestion(Session().data.data, column);
    for (;;) {
      std::string answer;
      AskLine(answer, 1, 2, AnswerLength, prompt, false, true);
      // What was typed before ESC is dropped, so that ESC counts as the empty answer.
      if (Session().input.lastChar == KeyEsc) answer.clear();
      const analysis::ColumnAnswer taken = analysis::AnswerColumn(Session().data.data, column, answer, model);
      // Any other outcome rings the bell and asks for the same column again.
      if (taken == analysis::ColumnAnswer::Taken || taken == analysis::ColumnAnswer::LeftOut) break;
      screen::Bell();
    }
  }
  // Set even when columns were left out; otherwise the next entry to GRAF would ask for them
  // again.
  Session().data.matched = true;
  ShowKeyLines();
}

void ShowDataFault(std::string_view name, const analysis::DataReport& report) {
  ShowMessageText({" " + analysis::DataFaultMessage(name, report), ""});
}

// Read data takes the place of any loaded before only when it is good.
void TakeData(analysis::DataFile& data, std::string_view name) {
  // This moves the caller's data out, so the report must have been checked before. The flags are
  // reset before MatchAsking because an earlier matching and tally belong to the data just
  // replaced.
  Session().data.data = std::move(data);
  Session().data.loaded = true;
  Session().data.matched = false;
  Session().data.tallying = false;
  Session().data.fileName = std::string(name);
  MatchAsking();
  DrawDataPoints();
}

// The data files of the folder under the names the catalogue shows: the
// name without its extension, unless another file has that name already.
std::map<std::string, std::string> DataFilesOfFolder() {
  std::vector<std::string> found;
  for (std::string_view pattern : {"*.CSV", "*.TXT", "*.TSV"})
    for (const std::string& name : platform::FindNames(pattern))
      if (platform::FileExists(name)) found.push_back(name);
  // The order decides which file gets the short name. With A.CSV, A.TSV and A.TXT present, the
  // first is shown as A and the others as A.TSV and A.TXT.
  std::sort(found.begin(), found.end());
  std::map<std::string, std::string> files;
  for (const std::string& name : found) {
    const std::string upper = platform::UpCaseDanish(name);
    const std::string stem = upper.substr(0, upper.rfind('.'));
    files.emplace(files.count(stem) ? upper : stem, name);
  }
  return files;
}

void ChooseDataFile() {
  const std::map<std::string, std::string> files = DataFilesOfFolder();
  if (files.empty()) {
    screen::Bell();
    return;
  }
  const int current = screen::CurrentWindowNumber();
  bool kept = false;
  screen::SaveWindowArea(current, kept);
  Session().catalogue.names.clear();
  for (const auto& [shown, name] : files) Session().catalogue.names.push_back(shown);
  // The catalogue leaves its own outcome in the key; GRAF goes on from F8.
  const std::uint8_t character = Session().key.LastChar, scan = Session().key.LastScan;
  ChooseFromCatalogue(true);
  Session().key.LastChar = character;
  Session().key.LastScan = scan;
  Session().key.KeyPending = false;
  // The choice comes back in workString, which is emptied at once; an empty choice ends the
  // function after the screen is put back.
  const std::string chosen = Session().input.workString;
  Session().input.workString.clear();
  if (kept) {
    // The window record is held across the restore and put back after it, so that only the picture
    // returns to its earlier state.
    const screen::WindowRecord window = screen::Screen().currentWindow;
    screen::RestoreWindowArea(current);
    screen::Screen().currentWindow = window;
    screen::UseWindowViewport();
  } else {
    screen::ClearWindow(0);
  }
  if (chosen.empty()) return;
  // The choice must be one of the shown names exactly, as at() throws for any other key.
  const std::string& name = files.at(chosen);
  analysis::DataFile data;
  const analysis::DataReport report = analysis::ReadDataFile(name, settings::ModelOptions(), data);
  if (!report.Ok()) {
    ShowDataFault(name, report);
    return;
  }
  TakeData(data, platform::UpCaseDanish(name));
}

}  // namespace

void WriteDataNote(std::string_view text, int width) {
  const int previous = screen::CurrentWindowNumber();
  screen::SelectWindow(3, true);
  // The text and the field have separate limits: with width 69 the text is cut to 43 columns and
  // blanks fill the other 26, wiping what stood there; with width 36 both end at 36.
  std::string row(text.substr(0, static_cast<std::size_t>(std::min(width, LeftOfPace))));
  row.resize(static_cast<std::size_t>(width), ' ');
  screen::WriteAt(1, StripNoteRow, row, false, false);
  screen::SelectWindow(previous, false);
}

namespace {

// A missing value (NaN) becomes an empty field. Others get up to 12 significant digits and a
// decimal comma, so 0.5 gives 0,5; such a number takes at most 19 characters of the buffer.
std::string Cell(double value) {
  if (std::isnan(value)) return {};
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 12).ptr;
  std::string text(buffer, end);
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

}  // namespace

bool HasData() { return Session().data.loaded; }

bool DataFileKey() {
  if (!HasData()) {
    ChooseDataFile();
    return false;
  }
  std::string answer;
  AskLine(answer, 1, 2, 1, "Skjul data ? (J/N)", true, true);
  ShowKeyLines();
  if (answer.empty() || platform::UpCaseDanish(static_cast<std::uint8_t>(answer[0])) != 'J') return false;
  // A fresh record also drops the matching, the tally and the deviation note, so nothing of the
  // hidden data is written again.
  Session().data = {};
  return true;
}

void PasteData() {
  std::string utf8;
  if (!platform::display::GetClipboardText(utf8) || utf8.empty()) {
    screen::Bell();
    return;
  }
  analysis::DataFile data;
  const analysis::DataReport report = analysis::ReadDataText(utf8, data);
  if (!report.Ok()) {
    ShowDataFault(ClipboardName, report);
    return;
  }
  TakeData(data, ClipboardName);
}

void MatchDataOnEntry() {
  RestoreDeviation(false);
  // Data already matched is neither asked about nor drawn again here.
  if (!HasData() || Session().data.matched) return;
  MatchAsking();
  DrawDataPoints();
}

void DrawDataPoints() {
  if (HasData() && Session().data.matched) views::DrawDataPoints(Session().data.data, Session().viewSettings);
}

void StartDataTally() {
  // The old note goes even when no tally starts, so RestoreDeviation cannot bring back an earlier
  // run's figures.
  Session().data.deviationNote.clear();
  Session().data.tallying = HasData() && Session().data.matched;
  if (Session().data.tallying) Session().data.tally = analysis::StartDeviation(Session().data.data, TheRun());
}

void TallyDataStep() {
  if (Session().data.tallying) analysis::AddStep(Session().data.tally, TheRun().current);
}

void ShowDeviation(bool runEnded) {
  if (!Session().data.tallying || !(runEnded || analysis::AllReached(Session().data.tally))) return;
  // The note is stored before it is written, for RestoreDeviation to use later; an empty one
  // leaves the strip as it is.
  Session().data.deviationNote = analysis::DeviationStripText(analysis::Deviations(Session().data.tally), ',');
  if (!Session().data.deviationNote.empty()) WriteDataNote(Session().data.deviationNote, WholeRow);
}

void RestoreDeviation(bool canResume) {
  if (HasData() && !Session().data.deviationNote.empty())
    WriteDataNote(Session().data.deviationNote, canResume ? LeftOfResumeHint : LeftOfPace);
}

std::string DataFileName(std::string_view modelFile) { return lang::BesideModelFile(modelFile, ".CSV"); }

std::string DataFileBytes() {
  const analysis::DataFile& data = Session().data.data;
  std::vector<std::size_t> kept;
  // Before matching every column is kept; afterwards those without a variable are left out of the
  // file.
  for (std::size_t c = 0; c < data.columns.size(); ++c)
    if (!Session().data.matched || !data.columns[c].variable.empty()) kept.push_back(c);
  // The abscissa first, as a file without names would have it.
  std::stable_partition(kept.begin(), kept.end(), [&](std::size_t c) { return c == data.abscissaColumn; });
  std::string csv = "\xEF\xBB\xBF";
  for (std::size_t k = 0; k < kept.size(); ++k) {
    const analysis::DataColumn& column = data.columns[kept[k]];
    std::string name = column.variable.empty() ? column.name : column.variable;
    // The number is the column's place in the loaded data, not in the output: a nameless abscissa
    // at index 2 is written first but still called Kolonne 3.
    if (name.empty()) name = "Kolonne " + std::to_string(kept[k] + 1);
    if (!column.unit.empty()) name += " (" + column.unit + ")";
    csv += (k ? ";" : "") + platform::Cp865ToUtf8(name);
  }
  csv += "\r\n";
  for (std::size_t row = 0; row < data.RowCount(); ++row) {
    for (std::size_t k = 0; k < kept.size(); ++k) {
      if (k) csv += ';';
      const std::vector<double>& values = data.columns[kept[k]].values;
      // A column shorter than the longest row count gives empty fields, but its separators stay,
      // so later columns keep their places: 1.5, nothing, 2 becomes 1,5;;2.
      if (row < values.size()) csv += Cell(values[row]);
    }
    csv += "\r\n";
  }
  return csv;
}

void LoadModelData(std::string_view modelFile) {
  // Cleared before the file is looked for, so a missing or faulty file cannot leave the previous
  // model's data behind.
  Session().data = {};
  const std::string name = DataFileName(modelFile);
  if (!platform::FileExists(name)) return;
  analysis::DataFile data;
  const analysis::DataReport report = analysis::ReadDataFile(name, settings::ModelOptions(), data);
  if (!report.Ok()) {
    ShowDataFault(name, report);
    return;
  }
  Session().data.data = std::move(data);
  Session().data.loaded = true;
  // Without a folder in the name find_last_of gives npos, and adding 1 wraps to 0, which keeps the
  // whole name.
  Session().data.fileName = platform::UpCaseDanish(name.substr(name.find_last_of("/\\") + 1));
}

std::array<std::string, 2> DataStatusLines() {
  if (!HasData()) return {};
  const analysis::DataFile& data = Session().data.data;
  const auto count = [](std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
  };
  // The second line starts with seven blanks, the width of the label, so the counts stand under
  // the file name.
  return {"Data : " + Session().data.fileName,
          "       " + count(data.RowCount(), "r\x91kke", "r\x91kker") + ", " +
              count(data.columns.size(), "kolonne", "kolonner")};
}

}  // namespace vimra::workbench
