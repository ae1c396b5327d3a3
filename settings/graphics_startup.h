// What the graphics start-up decides before the screen opens: the text cell,
// the RC drivers and the layout margins.
#pragma once

#include <cstdint>
#include <optional>

#include "graphics/display/display.h"
#include "screen/windows.h"

namespace vimra::settings {

// The text cell belongs to the window system; it is decided here.
// Per process: 1 on an RC machine, whose kind the start finds once.
extern std::uint8_t RcFlag;

// The graphics part of LoadSettings that runs before the defaults and the
// file: buffer size, cell size, the two linked-in RC drivers.
void PrepareGraphicsDrivers();

// 10, 10, 15 for VGA in its high-resolution mode, else 0, 0, 0.
void ComputeLayoutMargins();

// Opens the graphics screen once at start-up: the graphics library in the
// chosen driver and mode (a failure ends the program with its message), the
// colours clamped to the mode, the Danish letters in the font, the five
// windows as the whole screen, and CloseScreen in the exit chain. The
// display is the one VIMRA_DISPLAY chooses (with VIMRA_KEYS's key script),
// unless the program names one itself.
void OpenScreen(std::optional<platform::display::DisplayKind> display = std::nullopt);
// Back to text mode and the character table of before; also run by the exit
// chain and by FatalStop.
void CloseScreen();

// The two work windows side by side, or both over the whole width, above
// the key strip.
void SplitLayout();
void SingleLayout();

// The detection routines of the two RC drivers.
int DetectRc50Hz();
int DetectRc60Hz();

}  // namespace vimra::settings
