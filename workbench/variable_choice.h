// The chosen variables, their ranges and the curve colours.
#pragma once

#include <string>
#include <string_view>

#include "platform/real6.h"

namespace vimra::workbench {

// word: "koordinat" (graph view) or "variabel" (table and status views).
void ChooseVariables(std::string_view word);
// Asks both limits until minimum < maximum, saying so when they are not.
// True when the last pass changed
// a text (the graph view then may not resume and redraws its axes).
bool EditRange(platform::Real6& minimum, platform::Real6& maximum, std::string_view label);
// which 1: the minimum, 2: the maximum. Asks until the answer is a number;
// the offered text taken as it stands keeps the value exactly.
void EditLimit(std::string_view label, int which, platform::Real6& value);
// The text as a number into value, a decimal comma taken for the point;
// otherwise value stays and text becomes the one character 0. True on
// success.
bool ParseReal(std::string& text, platform::Real6& value);
void EditRangeTable();
void ChooseColours();

}  // namespace vimra::workbench
