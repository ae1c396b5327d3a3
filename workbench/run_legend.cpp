#include "workbench/run_legend.h"

#include <algorithm>
#include <array>

#include "graphics/bgi/graphics.h"
#include "screen/number_format.h"
#include "screen/screen_state.h"
#include "screen/windows.h"
#include "settings/settings_file.h"
#include "workbench/model_services.h"
#include "workbench/session.h"

namespace vimra::workbench {

namespace bgi = platform::bgi;

namespace {

// Solid, dashes, dash and dot, dots: told apart in any colour.
constexpr std::array<std::uint16_t, 4> RunDashes{0xFFFF, 0xF0F0, 0xFF18, 0xAAAA};
// The lines start below the curves' names and their patterns.
constexpr int FirstLineY = 24;
constexpr int SampleCells = 3;
// No more lines than the plot area has room for beside the curves.
constexpr int MostLines = 8;

const engine::Constant* FindConstant(const RunSettings& run, const std::string& name) {
  for (const engine::Constant& constant : run.constants)
    if (constant.name == name) return &constant;
  return nullptr;
}

}  // namespace

std::uint16_t RunDash(int index) { return RunDashes[static_cast<std::size_t>(index) % RunDashes.size()]; }

std::string DecimalText(platform::Real6 value) {
  std::string text = screen::FormatReal(value, 12, -1);
  text.erase(0, text.find_first_not_of(' '));
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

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
    if (run.points.empty()) continue;
    settings.push_back(run.settings);
    ghosts.push_back(run.ghost);
  }
  const std::vector<std::string> lines = RunLegendLines(settings);
  std::size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  const int cell = screen::Screen().cellWidth;
  const int x = screen::WindowWidth() - (static_cast<int>(longest) + SampleCells + 2) * cell;
  const int lineHeight = screen::Screen().cellHeight + 2;
  // The newest runs when there are more than there is room for.
  const std::size_t first = lines.size() > MostLines ? lines.size() - MostLines : 0;
  const int curveColour = settings::GraphColour(Session().sections.CurrentCurve);
  for (std::size_t r = first; r < lines.size(); ++r) {
    const int y = FirstLineY + static_cast<int>(r - first) * lineHeight;
    // A text's cell ends at its y; the sample goes through the middle of it.
    const int sampleY = y - screen::Screen().cellHeight / 2;
    screen::SetForeground(settings::TextColour());
    screen::WriteTextAt(x, y, screen::Blanks(SampleCells + 1) + lines[r]);
    const bool dotted = ghosts[r] && !PaletteHasDim();
    screen::SetForeground(ghosts[r] && !dotted ? DimColour(curveColour) : curveColour);
    bgi::SetLineStyle(bgi::UserBitLn, dotted ? 0x8888 : RunDash(static_cast<int>(r)), bgi::NormWidth);
    screen::DrawLine(x, sampleY, x + SampleCells * cell - 2, sampleY);
  }
  screen::SetForeground(settings::TextColour());
  bgi::SetLineStyle(bgi::SolidLn, 0, bgi::NormWidth);
}

}  // namespace vimra::workbench
