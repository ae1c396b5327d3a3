// The workbench's start-up, the title screen and the main menu.
#pragma once

namespace vimra::workbench {

// Before anything else: the lock file of the home directory (the current
// directory), so that a second workbench there does not work on the same
// library and recoveries. false: another one runs there, and standard error
// has said so. A lock left by a workbench that no longer runs is taken
// over; the exit chain removes the lock.
bool LockWorkspace();

// The workbench's own start-up in a new session after the screen is open:
// home directory, the saves and recoveries a crash cut short finished, help
// window, (the title screen when showTitle), the two work windows and the
// colours.
void StartWorkbench(bool showTitle);
void ShowTitleScreen();
// The main menu until the user leaves the program.
void MainMenu();

}  // namespace vimra::workbench
