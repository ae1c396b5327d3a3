/*
 * Clears the text screen and moves its cursor, turning positions counted from 1 into the BIOS's
 * count from 0.
 */
#include "screen/text_screen.h"

#include "graphics/bios.h"

namespace vimra::screen {

void ClearTextScreen() {
  platform::BiosClearTextScreen();
  SetTextCursor(1, 1);
}

void SetTextCursor(int column, int row) {
  if (column < 1 || column > TextColumns || row < 1 || row > TextRows) return;
  platform::BiosSetCursor(row - 1, column - 1);
}

}  // namespace vimra::screen
