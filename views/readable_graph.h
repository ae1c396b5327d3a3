// What the readable graphs (GRAFSTIL:LÆSELIG) take of a graph: a scale for
// every chosen curve, and axis titles with the units the value set gives in
// brackets in a line's comment ("K := 20 // [N/m]").
#pragma once

#include <string>
#include <string_view>

#include "views/graph_drawing.h"

namespace vimra::views {

// The unit in brackets in the comment of the value set's line that gives
// name its value; empty when there is none.
std::string UnitOf(std::string_view valuesText, std::string_view name);

// The name as an axis shows it: with " [unit]" in the readable style when
// the graph's value set gives one, else the name alone.
std::string AxisTitle(const Graph& graph, std::string_view name);

// The scaled axes of every chosen curve, each in its colour (the current
// curve's alone when none is chosen); full as for RedrawAxes.
void DrawReadableGraphAxes(const Graph& graph, bool full);

}  // namespace vimra::views
