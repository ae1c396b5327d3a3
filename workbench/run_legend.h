// The legend of the kept runs (Ctrl-F9 in GRAF): one line a run, its dash
// beside what it was run with where the runs differ ("K = 20",
// "DT = 0,01", "RK4"). While it is shown every run is drawn in its dash.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/real6.h"
#include "workbench/kept_runs.h"

namespace vimra::workbench {

// The line pattern of the index-th run drawn while the legend is shown.
std::uint16_t RunDash(int index);

// A number as the panel and the legend write it: the shortest form, with a
// decimal comma.
std::string DecimalText(platform::Real6 value);

// Each run's line: what differs between the runs, constants in the order
// of the value set and then the method; "Kørsel n" for a run like all the
// others.
std::vector<std::string> RunLegendLines(const std::vector<RunSettings>& runs);

// Shows or hides the legend, the runs drawn again in their dashes or plain.
void ToggleRunLegend();
// Draws the legend over the plot area's top right corner.
void DrawRunLegend();

}  // namespace vimra::workbench
