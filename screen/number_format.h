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

// The most significant digits a number of a spreadsheet's row is given: as
// many as a 6-byte real carries.
inline constexpr int CsvDigits = 12;
// A number for a spreadsheet's row, appended: at most digits significant
// digits (1..CsvDigits), printf's %g form whatever the locale, with the
// decimal mark given.
void AppendCsvNumber(std::string& out, platform::Real6 value, char decimal, int digits = CsvDigits);

}  // namespace vimra::screen
