// F10 in GRAF: constants of the value set fitted to the measured data, in a
// model run of the fit's own, and the values offered to VÆRDIER.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "analysis/fitting.h"

namespace vimra::workbench {

// Asks for 1 to 3 constants, fits them with the progress on the strip (ESC
// stops, keeping the best values so far), shows the result and asks whether
// VÆRDIER takes the values. The model changes only on J, and then it is
// compiled anew: true, and no drawing can be resumed.
bool FitDialog();

// The help window's lines of a result: each value with its standard error,
// the RMS before and after, and why a fit that did not converge ended.
std::vector<std::string> FitResultLines(const analysis::FitResult& fit);

}  // namespace vimra::workbench
