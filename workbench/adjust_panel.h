// F9 in GRAF: the adjust panel in the key strip. Its rows are the step
// length, the method and up to three constants of the value set; each
// change runs the model again at once, as far as the run before went, and
// draws it over the previous run's ghost.
#pragma once

#include <string>

#include "platform/real6.h"

namespace vimra::workbench {

// The value steps places along ... 1, 2, 5, 10, 20 ... (the same series
// below zero, mirrored); a value between two of them goes to the next one
// in that direction first. From 0 the first step is to 1 or -1.
platform::Real6 SeriesStep(platform::Real6 value, int steps);

// The workbench's run made again, as far as the last drawn run went (or to
// its own end), and drawn over that run's ghost; the run's error message
// when it failed, the picture then as it was.
std::string RunAgainOverGhost();

void AdjustPanel();

}  // namespace vimra::workbench
