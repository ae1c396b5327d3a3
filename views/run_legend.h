// The legend of several runs on one graph: a line a run, a sample of its
// dash beside what it was run with, over the plot area's top right corner.
// The workbench's Ctrl-F9 and vimra-run's --png with --vary draw it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/real6.h"

namespace vimra::views {

// The line pattern of the index-th run drawn beside the legend.
std::uint16_t RunDash(int index);

// A number as the legend writes it: the shortest form, with a decimal comma.
std::string DecimalText(platform::Real6 value);

struct RunLegendLine {
  std::string text;
  int colour = 15;          // the sample's
  std::uint16_t dash = 0xFFFF;
};

// The lines in the text colour, each after its sample; the newest when
// there are more than the plot area has room for.
void DrawRunLegendLines(const std::vector<RunLegendLine>& lines);

}  // namespace vimra::views
