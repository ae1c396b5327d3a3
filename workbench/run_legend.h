// The legend of the kept runs (Ctrl-F9 in GRAF): one line a run, its dash
// beside what it was run with where the runs differ ("K = 20",
// "DT = 0,01", "RK4"). While it is shown every run is drawn in its dash.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/real6.h"
#include "views/run_legend.h"
#include "workbench/kept_runs.h"

namespace vimra::workbench {

// The dashes and the numbers of the legend, which the adjust panel writes
// as well.
using views::DecimalText;
using views::RunDash;

// Each run's line: what differs between the runs, constants in the order
// of the value set and then the method; "Kørsel n" for a run like all the
// others.
std::vector<std::string> RunLegendLines(const std::vector<RunSettings>& runs);

// Shows or hides the legend, the runs drawn again in their dashes or plain.
void ToggleRunLegend();
// Draws the legend over the plot area's top right corner.
void DrawRunLegend();

}  // namespace vimra::workbench
