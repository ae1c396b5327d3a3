/*
 * Works out what sets the kept runs apart and hands the views one text, colour and dash for each
 * run that has points. DrawRunLegend gathers the settings, RunLegendLines turns them into texts in
 * the same order, and so one index means the same run throughout. ToggleRunLegend only flips the
 * session's flag and has DrawKeptRuns draw again.
 */
#include "workbench/run_legend.h"

#include <algorithm>

#include "settings/settings_file.h"
#include "workbench/model_services.h"
#include "workbench/session.h"

namespace vimra::workbench {

namespace {

// A ghost's sample on a palette without a dim colour.
constexpr std::uint16_t GhostDots = 0x8888;

const engine::Constant* FindConstant(const RunSettings& run, const std::string& name) {
  for (const engine::Constant& constant : run.constants)
    if (constant.name == name) return &constant;
  return nullptr;
}

}  // namespace

std::vector<std::string> RunLegendLines(const std::vector<RunSettings>& runs) {
  std::vector<std::string> lines(runs.size());
  if (runs.empty()) return lines;
  const auto append = [](std::string& line, const std::string& item) {
    if (!line.empty()) line += ", ";
    line += item;
  };
  for (const engine::Constant& first : runs.front().constants) {
    bool differs = false;
    for (const RunSettings& run : runs) {
      // A run without the constant counts as differing, and its own line then leaves the constant
      // out. Runs with K = 10 and K = 20 but the same DT get only "K = 10" and "K = 20".
      const engine::Constant* constant = FindConstant(run, first.name);
      differs = differs || !constant || constant->value != first.value;
    }
    if (!differs) continue;
    for (std::size_t r = 0; r < runs.size(); ++r) {
      const engine::Constant* constant = FindConstant(runs[r], first.name);
      if (constant) append(lines[r], first.name + " = " + DecimalText(constant->value));
    }
  }
  const bool methodDiffers = std::any_of(runs.begin(), runs.end(),
                                         [&](const RunSettings& run) { return run.method != runs.front().method; });
  // Once one method differs, every line names its own, the first run's too.
  for (std::size_t r = 0; methodDiffers && r < runs.size(); ++r) append(lines[r], runs[r].method);
  for (std::size_t r = 0; r < runs.size(); ++r)
    if (lines[r].empty()) lines[r] = "K\x9brsel " + std::to_string(r + 1);
  return lines;
}

void ToggleRunLegend() {
  Session().keptRuns.legendShown = !Session().keptRuns.legendShown;
  DrawKeptRuns();
}

void DrawRunLegend() {
  std::vector<RunSettings> settings;
  std::vector<bool> ghosts;
  for (const KeptRun& run : Session().keptRuns.runs) {
    // The two vectors grow together, past the same skipped runs, so that ghosts[r] belongs to
    // texts[r].
    if (run.points.empty()) continue;
    settings.push_back(run.settings);
    ghosts.push_back(run.ghost);
  }
  const std::vector<std::string> texts = RunLegendLines(settings);
  const int curveColour = settings::GraphColour(Session().sections.CurrentCurve);
  std::vector<views::RunLegendLine> lines;
  for (std::size_t r = 0; r < texts.size(); ++r) {
    // A ghost is told by the dim colour and keeps its dash; without a dim colour it takes the full
    // colour and GhostDots instead.
    const bool dotted = ghosts[r] && !PaletteHasDim();
    lines.push_back({texts[r], ghosts[r] && !dotted ? DimColour(curveColour) : curveColour,
                     dotted ? GhostDots : views::RunDash(static_cast<int>(r))});
  }
  views::DrawRunLegendLines(lines);
}

}  // namespace vimra::workbench
