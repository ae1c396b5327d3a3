// The text screen the program leaves behind when graphics mode ends.
#pragma once

#include <cstdint>

namespace vimra::screen {

extern std::uint8_t TextColumns;   // 80
extern std::uint8_t TextRows;      // 25
extern std::uint16_t TextAttribute;  // 7, grey on black

void ResetTextScreenState();

// Clears the whole text screen and puts the cursor top left.
void ClearTextScreen();
// Moves the cursor (from 1); positions outside the screen are ignored.
void SetTextCursor(int column, int row);

}  // namespace vimra::screen
