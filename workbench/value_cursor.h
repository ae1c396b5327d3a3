// F11 in GRAF: the value cursor, a vertical line at a step of the last run
// drawn, with the abscissa and each curve's value there in the key strip.
// Left and Right move it a step, Ctrl with them ten; ESC hides it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "workbench/kept_runs.h"

namespace vimra::workbench {

// The strip's text for a point: "T = 2,5" and a "NAME = value" a curve,
// each with the column it starts at (curve 0 for the abscissa).
struct CursorText {
  int curve = 0;
  int column = 0;
  std::string text;
};
std::vector<CursorText> CursorTexts(const KeptPoint& point);

// The step the cursor goes to from index, steps on, kept within the run.
std::size_t MoveCursor(std::size_t index, int steps, std::size_t count);

void ValueCursor();

}  // namespace vimra::workbench
