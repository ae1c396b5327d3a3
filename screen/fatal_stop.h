// The orderly end when the system cannot go on.
#pragma once

#include <string_view>

namespace vimra::screen {

// Leaves graphics mode (the routine the screen's opening installs), says
// "Programmet er stoppet." and the cause on standard output, and ends the
// program with exit code 0.
[[noreturn]] void FatalStop(std::string_view cause);

// Set by the opening of the screen; nullptr while there is no screen. Per
// process, as the screen it closes.
extern void (*CloseScreenRoutine)();

}  // namespace vimra::screen
