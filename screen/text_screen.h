// The text screen the program leaves behind when graphics mode ends.
#pragma once

#include <cstdint>

namespace vimra::screen {

inline constexpr int TextColumns = 80;
inline constexpr int TextRows = 25;

// Clears the whole text screen and puts the cursor top left.
void ClearTextScreen();
// Moves the cursor (from 1); positions outside the screen are ignored.
void SetTextCursor(int column, int row);

}  // namespace vimra::screen
