// The readable form of the axes: every curve's own scale side by side in the
// margin, each in its curve's colour, and tick labels as plain decimals
// ("0,05") wherever they fit in a few characters.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "screen/axes.h"

namespace vimra::screen {

// No plain label is longer than this; a longer one and the axis keeps the
// common power of ten.
inline constexpr std::size_t MaxPlainLabel = 6;

// The labelled ticks' texts, in order: each value with the decimals its
// step needs, in the decimal sign given; none when one would not fit.
std::optional<std::vector<std::string>> PlainLabels(const AxisLayout& layout, char decimalSign);

// One y scale: the graph range (1..5) it reads and the colour it is drawn in.
struct ReadableScale {
  int range = 1;
  int colour = 15;
};

// Both axes in the current window, as DrawAxes draws them, but with one y
// scale a column for each of scales, the first on the left. A full redraw
// frames the window and makes the margin as wide as the columns need; else
// the margin keeps its width, so the curves stay where they were drawn.
// The x axis is read from the range current on entry, which is current
// again at the end.
void DrawReadableAxes(const std::vector<ReadableScale>& scales, int xDivisions, int yDivisions, bool fullRedraw,
                      int textColour, char decimalSign);

}  // namespace vimra::screen
