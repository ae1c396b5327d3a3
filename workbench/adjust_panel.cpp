/*
 * Lets the user change a run's step length, method and constants from the keyboard and see the new
 * run at once. AdjustPanel gets its rows from OpenPanel, then loops: it shows them, reads a key
 * and passes it on to Step, TypeValue or AddConstant. The first two end in Apply, which sets the
 * value in TheRun() and has RunAgainOverGhost make the run quietly and replace the session's kept
 * runs. Leave comes last, since it settles whether the changes stay and may need the originals
 * saved on opening.
 */
#include "workbench/adjust_panel.h"

#include <cmath>
#include <optional>

#include "analysis/fitting.h"
#include "engine/model_run.h"
#include "engine/step_driver.h"
#include "lang/nodes.h"
#include "platform/danish_case.h"
#include "screen/line_input.h"
#include "screen/number_format.h"
#include "screen/low_level.h"
#include "screen/windows.h"
#include "settings/settings_file.h"
#include "workbench/adjusted_constants.h"
#include "workbench/error_display.h"
#include "workbench/graph_view.h"
#include "workbench/kept_runs.h"
#include "screen/messages.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"
#include "workbench/run_legend.h"
#include "workbench/session.h"
#include "workbench/variable_choice.h"
#include "workbench/workbench_state.h"

namespace vimra::workbench {

using platform::Real6;

namespace {

constexpr int NameColumn = 2;
constexpr int ValueColumn = 11;
constexpr int ValueWidth = 14;
constexpr int HintColumn = 30;
constexpr int MessageRow = 5;
// A run followed to its own end (or a model not run yet) runs at most this far.
constexpr std::int32_t FirstRunSteps = 100000;

enum class RowKind { StepLength, Method, Constant };

// One line of the panel. A method row uses method and leaves the name and both values empty; the
// other kinds use name, value and original.
struct PanelRow {
  RowKind kind = RowKind::Constant;
  std::string name;
  Real6 value;
  // The value when the row was made. Leave compares value with it to find what changed, and goes
  // back to it on N.
  Real6 original;
  int method = 0;  // into MethodNames
};

struct Panel {
  std::vector<PanelRow> rows;
  int selected = 0;
  // The run's method override when the panel opened; empty if it had none, which is a state of its
  // own to restore.
  std::optional<std::uint8_t> originalOverride;
  std::vector<KeptRun> originalRuns;
  // Rows deleted after a change: their values still stand in the run.
  std::vector<PanelRow> removed;
  // Set once a run with a new value has succeeded; without it Leave asks nothing.
  bool changed = false;
};

// Indexed by PanelRow::method, as MethodNames is, so both must keep the same order.
constexpr std::uint8_t MethodBits[] = {lang::MethodEuler, lang::MethodRk2, lang::MethodRk4};

// The step length is whatever name the first integrating statement of the model program uses. A
// model without such a statement gives an empty name, and OpenPanel then makes no row for it.
std::string StepLengthName() {
  const engine::ModelRun& run = TheRun();
  for (const lang::StatementNode* node = run.model.roots.ModelProgram; node; node = node->next)
    if (node->op == lang::OpIntegrate) return run.model.names.names[node->stepLength];
  return {};
}

// A name that is not in the list counts as the last method, index 2.
int MethodIndex(const std::string& name) {
  for (int m = 0; m < 3; ++m)
    if (name == MethodNames[static_cast<std::size_t>(m)]) return m;
  return 2;
}

std::string RowValue(const PanelRow& row) {
  return row.kind == RowKind::Method ? MethodNames[static_cast<std::size_t>(row.method)] : DecimalText(row.value);
}

void WriteRow(const Panel& panel, std::size_t r) {
  const PanelRow& row = panel.rows[r];
  const int line = static_cast<int>(r) + 1;
  std::string name = row.kind == RowKind::Method ? "Metode" : row.name;
  // Padding to a fixed width keeps the columns apart and also cuts: a name gets 11 - 2 - 1 = 8
  // characters here, a value 14.
  name.resize(ValueColumn - NameColumn - 1, ' ');
  std::string value = RowValue(row);
  value.resize(ValueWidth, ' ');
  screen::WriteAt(NameColumn, line, name, false, false);
  screen::WriteAt(ValueColumn, line, value, false, static_cast<int>(r) == panel.selected);
}

// Draws the whole strip anew each time, so a message from the previous key disappears unless it is
// passed in again. The window that was selected before is selected again at the end.
void ShowPanel(const Panel& panel, std::string_view message) {
  const int previous = screen::CurrentWindowNumber();
  screen::SelectWindow(3, true);
  screen::ClearWindow(0);
  screen::SetForeground(settings::TextColour());
  for (std::size_t r = 0; r < panel.rows.size(); ++r) WriteRow(panel, r);
  screen::WriteAt(HintColumn, 1, "\x18 \x19 : V\x91lg linje.   \x1b \x1a : Skift v\x91rdi.", false, false);
  screen::WriteAt(HintColumn, 2, "PgUp PgDn : Ti trin.   Tal + Enter : Ny v\x91rdi.", false, false);
  screen::WriteAt(HintColumn, 3, "Ins / Del : Tilf\x9bj / fjern konstant.", false, false);
  screen::WriteAt(HintColumn, 4, "ESC : Afslut justeringen.", false, false);
  if (!message.empty()) screen::WriteAt(HintColumn, MessageRow, message, false, false);
  screen::SelectWindow(previous, false);
}

// Changes the run's setting and nothing else; the picture follows only when the run is made again.
void SetInRun(const PanelRow& row) {
  engine::ModelRun& run = TheRun();
  switch (row.kind) {
    case RowKind::StepLength: engine::OverrideStepLength(run, row.value); break;
    case RowKind::Method: engine::OverrideMethod(run, MethodBits[row.method]); break;
    case RowKind::Constant: engine::SetConstant(run, row.name, row.value); break;
  }
}

// Tells whether the next point starts a curve of its own instead of being joined to the one
// before: after a cleared screen, when single points are plotted, or at a break in the curve.
bool StartsNewPiece(const engine::StepState& state, bool cleared) {
  return cleared || Session().sections.PlotPoints || state.RunState() == engine::CurveBreak;
}

// The run made without drawing, step by step as the graph would draw it.
KeptRun QuietRun(std::int32_t steps) {
  KeptRun kept{CurrentRunSettings(), {}, false};
  // Emptied first, because the caller reads a failure of this run from the same field.
  Session().model.ModelStatus = screen::NoMessage;
  StartRun();
  const engine::StepState& state = TheRun().current;
  for (std::int32_t made = 0; made < steps && !RunStopped(); ++made) {
    engine::Step(TheRun(), false, Session().model.ModelStatus);
    const bool cleared = (state.flags & engine::ClearScreenRequest) != 0;
    // The model asked for an empty screen, so the points before this step would no longer be seen
    // in a drawn run either.
    if (cleared) kept.points.clear();
    // The step itself may have stopped the run; such a step is not kept as a point.
    if (RunStopped()) break;
    KeepStep(kept, state, Session().graph.drawing.xNumber, Session().graph.drawing.yNumbers, made == 0 || StartsNewPiece(state, cleared));
  }
  return kept;
}

// Goes from the newest run to the oldest and passes over runs without points. The pointer leads
// into the session's own list, so it must not be used after that list has been replaced.
const KeptRun* LastDrawnRun() {
  for (auto run = Session().keptRuns.runs.rbegin(); run != Session().keptRuns.runs.rend(); ++run)
    if (!run->points.empty()) return &*run;
  return nullptr;
}

}  // namespace

std::string RunAgainOverGhost() {
  const KeptRun* previous = LastDrawnRun();
  // A run that went to its end is followed to the new run's own end: half
  // the DT reaches the same time in twice the steps. One stopped on the way
  // (SPACE) is followed as many steps.
  const bool toItsEnd = previous == nullptr || RunStopped();
  // With 200 points kept from a run stopped on the way, the new one gets 200 steps. Whether the
  // old run had stopped must be asked before QuietRun, which starts the run anew.
  const std::int32_t steps = toItsEnd ? FirstRunSteps : static_cast<std::int32_t>(previous->points.size());
  KeptRun next = QuietRun(steps);
  // A failed run returns here, before the kept runs are replaced. The status is cleared since the
  // message now goes back as text.
  if (Session().model.ModelStatus != screen::NoMessage) {
    const std::string message = screen::ErrorMessageText(Session().model.ModelStatus).first;
    Session().model.ModelStatus = screen::NoMessage;
    return message;
  }
  std::vector<KeptRun> runs;
  // The previous run is copied while its pointer is still good, and becomes the ghost. Older runs
  // are dropped, so at most two are shown however many changes are made.
  if (previous) {
    runs.push_back(*previous);
    runs.back().ghost = true;
  }
  runs.push_back(std::move(next));
  Session().keptRuns.recording = false;
  Session().keptRuns.runs = std::move(runs);
  Session().graph.canResume = false;
  DrawKeptRuns();
  return {};
}

namespace {

// The run again with the row's new value; the message of a run that
// failed, the old value then kept.
std::string Apply(Panel& panel, PanelRow& row, const PanelRow& changed) {
  // row refers to the panel's own row, so the old one is copied before it is overwritten. If the
  // run fails, both the row and the run's setting go back, and the caller shows the message.
  const PanelRow before = row;
  row = changed;
  SetInRun(row);
  const std::string message = RunAgainOverGhost();
  if (!message.empty()) {
    row = before;
    SetInRun(row);
    return message;
  }
  panel.changed = true;
  return {};
}

// The step length's row counts too, so that the same name cannot get a second row as a constant.
bool IsRowConstant(const Panel& panel, const std::string& name) {
  for (const PanelRow& row : panel.rows)
    if (row.kind != RowKind::Method && row.name == name) return true;
  return false;
}

int ConstantCount(const Panel& panel) {
  int n = 0;
  for (const PanelRow& row : panel.rows) n += row.kind == RowKind::Constant;
  return n;
}

// Called after each row added or deleted, so that the session's list, which is what a save writes,
// follows the panel.
void RememberChoice(const Panel& panel) {
  Session().adjustChoice.constants.clear();
  for (const PanelRow& row : panel.rows)
    if (row.kind == RowKind::Constant) Session().adjustChoice.constants.push_back(row.name);
}

PanelRow ConstantRow(const std::string& name, Real6 value) {
  return PanelRow{RowKind::Constant, name, value, value, 0};
}

// Ins: a constant of the value set named in the strip, as F2 names
// variables: asked again until it is one, or the answer is empty or ESC.
void AddConstant(Panel& panel) {
  if (ConstantCount(panel) >= static_cast<int>(MostAdjustedConstants)) {
    screen::Bell();
    return;
  }
  std::string answer;
  std::optional<Real6> value;
  for (;;) {
    AskLine(answer, HintColumn, MessageRow, 15, "Konstant :", false, false);
    if (answer.empty() || Session().input.lastChar == KeyEsc) return;
    value = engine::ReadConstant(TheRun(), answer);
    if (value && !IsRowConstant(panel, answer)) break;
  }
  // The run's present value serves as both value and original, so a row just added counts as
  // unchanged.
  panel.rows.push_back(ConstantRow(answer, *value));
  panel.selected = static_cast<int>(panel.rows.size()) - 1;
  RememberChoice(panel);
}

bool StartsNumber(std::uint8_t character) {
  return (character >= '0' && character <= '9') || character == '-' || character == '+' || character == '.' ||
         character == ',';
}

// A value typed over the selected row's, begun with its first character.
std::string TypeValue(Panel& panel, std::uint8_t first) {
  // The selected row must exist and must not be the method's; AdjustPanel checks both before it
  // calls.
  PanelRow& row = panel.rows[static_cast<std::size_t>(panel.selected)];
  const int previous = screen::CurrentWindowNumber();
  screen::SelectWindow(3, true);
  // The key that opened the field is already its first character, so the cursor starts behind it.
  screen::LineField field{.text = std::string(1, static_cast<char>(first)),
                          .cursor = 1,
                          .insertMode = Session().input.insertMode,
                          .column = ValueColumn,
                          .row = panel.selected + 1,
                          .maxLength = 30,
                          .width = ValueWidth};
  field.exitCharacters.set(KeyEnter);
  field.exitCharacters.set(KeyEsc);
  const screen::LineEditResult key = screen::EditLine(field);
  // The user may have switched between inserting and overwriting in the field; the choice is
  // carried back to the session.
  Session().input.insertMode = field.insertMode;
  screen::SelectWindow(previous, false);
  if (key.character == KeyEsc) return {};
  // A text that is no number leaves the value as it was, as the number
  // fields do.
  PanelRow changed = row;
  // The same value typed again makes no new run.
  if (!ParseReal(field.text, changed.value) || changed.value == row.value) return {};
  return Apply(panel, row, changed);
}

std::string Step(Panel& panel, int steps) {
  if (panel.rows.empty()) return {};
  PanelRow& row = panel.rows[static_cast<std::size_t>(panel.selected)];
  PanelRow changed = row;
  // The remainder of a negative number is negative in C++, hence the added 3: from method 0 one
  // step back gives -1, then 2, the last method. Ten steps forward from 0 give 1.
  if (row.kind == RowKind::Method) changed.method = ((row.method + steps) % 3 + 3) % 3;
  else changed.value = SeriesStep(row.value, steps);
  return Apply(panel, row, changed);
}

// ESC: the question when anything changed; J writes the values into
// VÆRDIER, N gives the run its old ones and the picture its old runs.
void Leave(Panel& panel) {
  if (!panel.changed) return;
  // Deleted rows with a changed value join the others here, so that the answer covers their values
  // as well.
  panel.rows.insert(panel.rows.end(), panel.removed.begin(), panel.removed.end());
  std::string answer;
  do {
    AskLine(answer, 1, 3, 1, "Behold de nye v\x91rdier? (J/N)", true, true);
    // An empty answer yields a null character, which is neither J nor N, so the question comes
    // again.
    answer = std::string(1, static_cast<char>(platform::UpCaseDanish(static_cast<std::uint8_t>(answer[0]))));
  } while (answer != "J" && answer != "N");
  if (answer == "J") {
    // Only rows whose value differs from the original are written. The method has no constant to
    // go into; after J it stays as the run's override.
    std::vector<analysis::NewConstant> constants;
    for (const PanelRow& row : panel.rows)
      if (row.kind != RowKind::Method && row.value != row.original)
        constants.push_back({row.name, screen::FormatReal(row.value, 12, -1)});
    // Blanks in front of the formatted number are dropped, so that only the number goes into the
    // text.
    for (analysis::NewConstant& constant : constants) constant.text.erase(0, constant.text.find_first_not_of(' '));
    // If the values cannot be written, the message is shown and the code goes on as after N, so
    // the run does not keep values that the model text lacks.
    if (WriteConstantsIntoValues(constants)) {
      if (!constants.empty()) Session().model.Unsaved = true;
      return;
    }
    ErrorMessage(screen::TextTooLong);
  }
  for (PanelRow& row : panel.rows) {
    row.value = row.original;
    // The method is left out because SetInRun can only set an override; the saved one, which may
    // be empty, is put back after the loop.
    if (row.kind != RowKind::Method) SetInRun(row);
  }
  engine::OverrideMethod(TheRun(), panel.originalOverride);
  Session().keptRuns.runs = panel.originalRuns;
  DrawKeptRuns();
}

// Saves what Leave may have to restore, then builds the rows in fixed order: step length, method,
// remembered constants. A remembered name that the run cannot read, or that already has a row,
// gets none; it stays in the session's list until a constant is added or deleted.
Panel OpenPanel() {
  Panel panel;
  engine::ModelRun& run = TheRun();
  panel.originalOverride = run.methodOverride;
  panel.originalRuns = Session().keptRuns.runs;
  const RunSettings settings = CurrentRunSettings();
  const std::string stepName = StepLengthName();
  if (const std::optional<Real6> dt = stepName.empty() ? std::nullopt : engine::ReadConstant(run, stepName))
    panel.rows.push_back(PanelRow{RowKind::StepLength, stepName, *dt, *dt, 0});
  if (!settings.method.empty()) {
    const int method = MethodIndex(settings.method);
    panel.rows.push_back(PanelRow{RowKind::Method, {}, {}, {}, method});
  }
  for (const std::string& name : Session().adjustChoice.constants)
    if (const std::optional<Real6> value = engine::ReadConstant(run, name); value && !IsRowConstant(panel, name))
      panel.rows.push_back(ConstantRow(name, *value));
  return panel;
}

}  // namespace

Real6 SeriesStep(Real6 value, int steps) {
  const double v = value.ToDouble();
  // Below zero the series is mirrored, so the direction turns as well: one step up from -3 is one
  // step down from 3, which gives 2 and so -2.
  if (v < 0) return -SeriesStep(-value, -steps);
  constexpr double Mantissas[] = {1, 2, 5};
  // Numbers the series through the decades: 0 is 1, 1 is 2, 2 is 5, 3 is 10, and -1 is 0.5.
  const auto at = [&](int index) {
    // Rounds downwards for negative indices too, so that place stays within 0 to 2: -1 gives
    // decade -1 and place 2, thus 5 * 0.1.
    const int decade = index >= 0 ? index / 3 : -((-index + 2) / 3);
    const int place = index - 3 * decade;
    return Real6::FromDouble(Mantissas[place] * std::pow(10.0, decade));
  };
  // Zero has no logarithm and no place in the series. One step up gives 1, ten steps give index 9,
  // which is 1000; downwards it is the same with a minus sign.
  if (v == 0) return steps > 0 ? at(steps - 1) : steps < 0 ? -at(-steps - 1) : value;
  // The largest series value not above v (a little slack for the 6-byte
  // real's rounding), and whether v is that value.
  const int decade = static_cast<int>(std::floor(std::log10(v)));
  const double mantissa = v / std::pow(10.0, decade);
  constexpr double Slack = 1e-9;
  int place = mantissa >= 5 - Slack ? 2 : mantissa >= 2 - Slack ? 1 : 0;
  int below = 3 * decade + place;
  // Rounding in the logarithm can leave a mantissa of nearly 10; that value is the 1 of the next
  // decade.
  if (mantissa >= 10 - Slack) below = 3 * (decade + 1);
  const bool on = std::abs(at(below).ToDouble() - v) <= Slack * v;
  // Between two series values a downward move uses its first step to reach the lower one. From 3,
  // where below is the index of 2, a step up gives 5 and a step down 2; from 2 itself a step down
  // gives 1.
  return at(steps > 0 || on ? below + steps : below + steps + 1);
}

void AdjustPanel() {
  Panel panel = OpenPanel();
  std::string message;
  for (;;) {
    ShowPanel(panel, message);
    message.clear();
    ReadCommandKey();
    const std::uint8_t character = Session().key.LastChar;
    const std::uint8_t scan = Session().key.LastScan;
    const int count = static_cast<int>(panel.rows.size());
    if (character == KeyEsc) break;
    // Keys without a character, such as the arrows, come with 0 here and are told apart by their
    // scan code below. A character that cannot start a number is ignored, and so is any typed on
    // the method's row.
    if (character != 0) {
      if (count > 0 && StartsNumber(character) && panel.rows[static_cast<std::size_t>(panel.selected)].kind != RowKind::Method)
        message = TypeValue(panel, character);
      continue;
    }
    switch (scan) {
      // Adding count - 1 instead of taking 1 away keeps the sum from going negative: from row 0 of
      // 4 it gives 3, the last.
      case ScanUp: if (count > 0) panel.selected = (panel.selected + count - 1) % count; break;
      case ScanDown: if (count > 0) panel.selected = (panel.selected + 1) % count; break;
      case ScanLeft: message = Step(panel, -1); break;
      case ScanRight: message = Step(panel, 1); break;
      case ScanPgDn: message = Step(panel, -10); break;
      case ScanPgUp: message = Step(panel, 10); break;
      case ScanIns: AddConstant(panel); break;
      case ScanDel:
        if (count > 0 && panel.rows[static_cast<std::size_t>(panel.selected)].kind == RowKind::Constant) {
          const PanelRow& row = panel.rows[static_cast<std::size_t>(panel.selected)];
          // The row is copied before the erase below, which would leave the reference pointing at
          // something else.
          if (row.value != row.original) panel.removed.push_back(row);
          panel.rows.erase(panel.rows.begin() + panel.selected);
          // With the last row gone this becomes -1. The uses of selected as an index are guarded
          // by a check for rows, and AddConstant sets it anew.
          panel.selected = std::min(panel.selected, static_cast<int>(panel.rows.size()) - 1);
          RememberChoice(panel);
        }
        break;
      default: break;
    }
  }
  Leave(panel);
  // Replaces the ESC that ended the loop, so that the caller does not find it as the last key.
  Session().key.LastChar = KeySpace;
  Session().key.KeyPending = false;
  GraphStatusLine(GraphStatus::KeyLines);
}

}  // namespace vimra::workbench
