// What the readable graphs (GRAFSTIL:LÆSELIG) take of the workbench: a
// scale for every chosen curve, and axis titles with the units VÆRDIER
// gives in brackets in a line's comment ("K := 20 // [N/m]").
#pragma once

#include <string>
#include <string_view>

namespace vimra::workbench {

// The unit in brackets in the comment of the value set's line that gives
// name its value; empty when there is none.
std::string UnitOf(std::string_view valuesText, std::string_view name);

// The name as an axis shows it: with " [unit]" in the readable style when
// VÆRDIER gives one, else the name alone.
std::string AxisTitle(std::string_view name);

// The scaled axes of every chosen curve, each in its colour (the current
// curve's alone when none is chosen); full as for RedrawAxes.
void DrawReadableGraphAxes(bool full);

}  // namespace vimra::workbench
