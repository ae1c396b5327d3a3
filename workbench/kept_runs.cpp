/*
 * Records the steps of each drawing as values, not pixels, and replays them with the ranges the
 * view settings hold at that moment. BeginKeptRun opens a run, KeepDrawnStep appends to the last
 * one while recording is on, and DrawKeptRuns clears the plot and draws them all again. Recording
 * and the list of runs belong together: as long as a drawing is under way, the last run is the one
 * that receives its steps.
 */
#include "workbench/kept_runs.h"

#include "lang/nodes.h"
#include "graphics/bgi/graphics.h"
#include "screen/axes.h"
#include "screen/screen_state.h"
#include "screen/windows.h"
#include "settings/settings_file.h"
#include "workbench/graph_view.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"
#include "workbench/run_legend.h"
#include "workbench/session.h"
#include "workbench/status_view.h"
#include "views/view_settings.h"

namespace vimra::workbench {

namespace bgi = platform::bgi;

namespace {

// A ghost on a palette without a dim colour.
constexpr std::uint16_t GhostPattern = 0x8888;

bool HasIntegration(const engine::ModelRun& run) {
  for (const lang::StatementNode* node = run.model.roots.ModelProgram; node; node = node->next)
    if (node->op == lang::OpIntegrate) return true;
  return false;
}

std::string MethodOfBits(std::uint8_t bits) {
  switch (bits) {
    case lang::MethodEuler: return MethodNames[0];
    case lang::MethodRk2: return MethodNames[1];
    default: return MethodNames[2];
  }
}

void LoadRange(int curve) {
  const std::size_t i = static_cast<std::size_t>(curve - 1);
  screen::SelectGraphRange(screen::Screen().currentRangeNo);
  screen::SetGraphRange(curve, Session().viewSettings.xMin, Session().viewSettings.xMax, Session().viewSettings.yMin[i], Session().viewSettings.yMax[i]);
  screen::SelectGraphRange(-curve);
}

void DrawRun(const KeptRun& run, int index) {
  const bool dotted = run.ghost && !PaletteHasDim();
  for (int curve = 1; curve <= 3; ++curve) {
    const std::size_t i = static_cast<std::size_t>(curve - 1);
    if (Session().viewSettings.yNames[i].Empty()) continue;
    const int colour = settings::GraphColour(curve);
    screen::SetForeground(run.ghost && !dotted ? DimColour(colour) : colour);
    std::uint16_t pattern = settings::Settings().graphPatterns ? views::CurvePatterns[i] : 0xFFFF;
    // The later choice wins: the run's dash replaces the curve's pattern, and the ghost's dots
    // replace both.
    if (Session().keptRuns.legendShown) pattern = RunDash(index);
    if (dotted) pattern = GhostPattern;
    bgi::SetLineStyle(bgi::UserBitLn, pattern, bgi::NormWidth);
    LoadRange(curve);
    // A missing value breaks the line. With values at steps 1, 2 and 4, a line joins 1 and 2, and
    // step 4 is plotted as a point from which the next line goes on.
    bool pieceStarts = true;
    for (const KeptPoint& point : run.points) {
      if (!(point.present & (1u << i))) {
        pieceStarts = true;
        continue;
      }
      if (pieceStarts || point.startsPiece) screen::PlotPoint(point.x, point.y[i]);
      else screen::PlotLineTo(point.x, point.y[i]);
      pieceStarts = false;
    }
  }
}

}  // namespace

RunSettings CurrentRunSettings() {
  const engine::ModelRun& run = TheRun();
  RunSettings settings;
  settings.constants = engine::Constants(run);
  if (HasIntegration(run)) {
    // An override set on the run goes before the method shown for the model.
    if (run.methodOverride) {
      settings.method = MethodOfBits(*run.methodOverride);
    } else {
      const std::string_view shown = IntegrationShown();
      // Spelled as in MethodNames, so that the same method gives the same string by either way.
      settings.method = shown == "Euler" ? MethodNames[0] : std::string(shown);
    }
  }
  return settings;
}

void BeginKeptRun() {
  Session().keptRuns.recording = true;
  Session().keptRuns.recordingSettings = CurrentRunSettings();
  // The settings are held twice: in the run itself, and in recordingSettings for the run that
  // ForgetKeptRuns opens if the plot is cleared midway.
  Session().keptRuns.runs.push_back(KeptRun{Session().keptRuns.recordingSettings, {}, false});
}

void KeepStep(KeptRun& run, const engine::StepState& state, std::uint8_t x, const std::array<std::uint8_t, 3>& ys,
              bool startsPiece) {
  if (run.points.size() >= MaxKeptPoints) return;
  KeptPoint point;
  point.x = state.values[x];
  point.startsPiece = startsPiece;
  for (std::size_t i = 0; i < ys.size(); ++i) {
    if (!state.present[ys[i]]) continue;
    point.y[i] = state.values[ys[i]];
    // Values for curves 1 and 3 alone give 1 | 4 = 5; the bit is what tells a missing value from a
    // stored one.
    point.present = static_cast<std::uint8_t>(point.present | (1u << i));
  }
  run.points.push_back(point);
}

void KeepDrawnStep(const engine::StepState& state, bool startsPiece) {
  if (!Session().keptRuns.recording || Session().keptRuns.runs.empty()) return;
  KeepStep(Session().keptRuns.runs.back(), state, Session().graph.drawing.xNumber, Session().graph.drawing.yNumbers, startsPiece);
}

void ForgetKeptRuns() {
  KeptRunsRecord& kept = Session().keptRuns;
  kept.runs.clear();
  // KeepDrawnStep writes to the last run, so a drawing under way needs a new, empty one at once.
  if (kept.recording) kept.runs.push_back(KeptRun{kept.recordingSettings, {}, false});
}

bool PaletteHasDim() { return bgi::GetMaxColor() >= 15; }

int DimColour(int colour) {
  // On white a ghost is paler: the bright twin of a dark colour, else light grey.
  if (settings::Settings().lightTheme) return colour >= 1 && colour <= 6 ? colour + 8 : 7;
  // Bright 12 becomes 4. Other colours get 8, or 7 where the background is itself 8 and the ghost
  // would vanish in it.
  if (colour >= 9 && colour <= 15) return colour - 8;
  return settings::BackgroundColour() == 8 ? 7 : 8;
}

void DrawKeptRuns() {
  // The runs are set aside and recording is switched off while the plot is cleared, so that no
  // empty run is opened in between; with both put back, a drawing under way goes on in its own
  // run.
  std::vector<KeptRun> runs = std::move(Session().keptRuns.runs);
  const bool recording = Session().keptRuns.recording;
  // Clearing forgets the runs; these are the ones to draw.
  Session().keptRuns.recording = false;
  ClearGraph();
  Session().keptRuns.runs = std::move(runs);
  Session().keptRuns.recording = recording;
  // Counts only runs with points, so an empty run uses up no dash.
  int index = 0;
  for (const KeptRun& run : Session().keptRuns.runs) {
    if (run.points.empty()) continue;
    DrawRun(run, index++);
  }
  // DrawRun leaves the range, colour and line style of the last curve it drew; the current curve's
  // range, the text colour and a solid line are set again for what is drawn next.
  LoadRange(Session().sections.CurrentCurve);
  screen::SetForeground(settings::TextColour());
  bgi::SetLineStyle(bgi::SolidLn, 0, bgi::NormWidth);
  if (Session().keptRuns.legendShown) DrawRunLegend();
}

}  // namespace vimra::workbench
