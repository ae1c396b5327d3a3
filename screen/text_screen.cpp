/*
 * Holds the text screen's size and attribute and places its cursor; callers count from 1, the BIOS
 * from 0, so (1, 1) is sent as (0, 0).
 */
#include "screen/text_screen.h"

#include "platform/bios.h"

namespace vimra::screen {

std::uint8_t TextColumns = 80;
std::uint8_t TextRows = 25;
std::uint16_t TextAttribute = 7;

void ResetTextScreenState() {
  TextColumns = 80;
  TextRows = 25;
  TextAttribute = 7;
}

void ClearTextScreen() {
  platform::BiosClearTextScreen();
  SetTextCursor(1, 1);
}

void SetTextCursor(int column, int row) {
  if (column < 1 || column > TextColumns || row < 1 || row > TextRows) return;
  platform::BiosSetCursor(row - 1, column - 1);
}

}  // namespace vimra::screen
