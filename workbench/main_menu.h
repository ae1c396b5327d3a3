// The workbench's start-up, the title screen and the main menu.
#pragma once

namespace vimra::workbench {

// The workbench's own start-up after the screen is open: home directory,
// help window, (the title screen when showTitle), the two work windows,
// the colours and the empty model.
void StartWorkbench(bool showTitle);
void ShowTitleScreen();
// The main menu until the user leaves the program.
void MainMenu();

}  // namespace vimra::workbench
