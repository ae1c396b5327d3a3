// Numbers as the screens show them.
#pragma once

#include <string>

#include "platform/real6.h"

namespace vimra::screen {

// decimals >= 0: fixed-point, right-aligned in width; the scientific form
// (in min(width, decimals + 7) characters, padded to width) when the fixed
// form is too long or would show only zeros. decimals < 0: the shortest
// form, scientific beyond width.
std::string FormatReal(platform::Real6 value, int width, int decimals);

}  // namespace vimra::screen
