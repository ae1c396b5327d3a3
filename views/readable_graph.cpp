/*
 * Supplies the readable graph style with units and scales. AxisTitle asks UnitOf to search the
 * value set's text, line by line, for an assignment to the variable whose comment has a unit in
 * brackets. DrawReadableGraphAxes gives every named curve its range and a scale in its colour,
 * then hands them all to the screen's axis drawing in one call.
 */
#include "views/readable_graph.h"

#include <algorithm>
#include <vector>

#include "platform/danish_case.h"
#include "screen/axes.h"
#include "screen/readable_axes.h"
#include "screen/screen_state.h"
#include "settings/settings_file.h"

namespace vimra::views {

namespace {

// Takes off spaces but not tabs; text of spaces alone gives an empty view.
std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Whether the names before ":=" (one, or several with commas) include name.
bool Assigns(std::string_view code, const std::string& name) {
  // The name must come in upper case already, as UnitOf passes it, since just the names from the
  // text are converted here. In "A, K := 20" the loop tries A, then K.
  const std::size_t assignment = code.find(":=");
  if (assignment == std::string_view::npos) return false;
  std::string_view names = code.substr(0, assignment);
  for (;;) {
    const std::size_t comma = names.find(',');
    if (platform::UpCaseDanish(std::string(Trimmed(names.substr(0, comma)))) == name) return true;
    if (comma == std::string_view::npos) return false;
    names.remove_prefix(comma + 1);
  }
}

}  // namespace

std::string UnitOf(std::string_view valuesText, std::string_view name) {
  const std::string wanted = platform::UpCaseDanish(std::string(name));
  while (!valuesText.empty()) {
    const std::size_t end = std::min(valuesText.find_first_of("\r\n"), valuesText.size());
    const std::string_view line = valuesText.substr(0, end);
    // One character is taken off after the line, so a CR LF pair leaves an empty line between,
    // which is skipped for want of a comment.
    valuesText.remove_prefix(std::min(end + 1, valuesText.size()));
    const std::size_t comment = line.find("//");
    if (comment == std::string_view::npos || !Assigns(line.substr(0, comment), wanted)) continue;
    const std::string_view text = line.substr(comment + 2);
    const std::size_t open = text.find('[');
    const std::size_t close = open == std::string_view::npos ? open : text.find(']', open);
    // The first assignment with a closed pair of brackets decides; one without lets the search go
    // on to later lines.
    if (close != std::string_view::npos) return std::string(Trimmed(text.substr(open + 1, close - open - 1)));
  }
  return {};
}

std::string AxisTitle(const Graph& graph, std::string_view name) {
  if (!settings::Settings().readableGraphs || name.empty()) return std::string(name);
  const std::string unit = UnitOf(graph.valuesText, name);
  return unit.empty() ? std::string(name) : std::string(name) + " [" + unit + "]";
}

void DrawReadableGraphAxes(const Graph& graph, bool full) {
  const ViewSettingsRecord& view = graph.view;
  const int current = graph.style.currentCurve;
  // The copy in use back into its slot, so that no curve loses the point
  // its next segment starts from; the slots then get their ranges.
  screen::SelectGraphRange(screen::Screen().currentRangeNo);
  std::vector<screen::ReadableScale> scales;
  for (int curve = 1; curve <= 3; ++curve) {
    const std::size_t i = static_cast<std::size_t>(curve - 1);
    if (view.yNames[i].Empty()) continue;
    screen::SetGraphRange(curve, view.xMin, view.xMax, view.yMin[i], view.yMax[i]);
    scales.push_back({curve, settings::GraphColour(curve)});
  }
  // With no curve named, the current one's scale is shown with the range its slot already holds.
  if (scales.empty()) scales.push_back({current, settings::GraphColour(current)});
  screen::SelectGraphRange(-current);
  screen::DrawReadableAxes(scales, 3 * graph.style.windowMode, 4, full, settings::TextColour(),
                           settings::Settings().decimalSign);
}

}  // namespace vimra::views
