/*
 * Reads keys into the session's key record and answers questions about the last one; KeyPending
 * hands a key on from one reader to the next.
 */
#include "workbench/workbench_state.h"

#include "screen/keyboard.h"
#include "screen/line_input.h"
#include "screen/low_level.h"
#include "workbench/session.h"

namespace vimra::workbench {

void ReadCommandKey() {
  Session().key.LastChar = screen::GetKey();
  // An extended key comes as 0 and then its scan code; left unread, that code would pass for the
  // next character.
  Session().key.LastScan = Session().key.LastChar == 0 ? screen::GetKey() : 0;
  if (screen::IsRcMachine() && Session().key.LastChar == KeyCtrlP) {
    if (screen::PrintScreenRoutine) screen::PrintScreenRoutine();
    return;
  }
  Session().key.KeyPending = true;
}

void NextSectionKey() {
  while (!Session().key.KeyPending) ReadCommandKey();
  Session().key.KeyPending = false;
}

bool IsNavigationKey() {
  if (Session().key.LastChar == KeyEsc) return true;
  // Scan codes count only when the character is 0.
  if (Session().key.LastChar != 0) return false;
  switch (Session().key.LastScan) {
    case ScanHome: case ScanUp: case ScanLeft: case ScanRight: case ScanDown:
    case ScanCtrlF2: case ScanAltF1: case ScanAltF7: case ScanF12:
      return true;
    default:
      return false;
  }
}

bool IsScan(std::uint8_t scan) { return Session().key.LastChar == 0 && Session().key.LastScan == scan; }

}  // namespace vimra::workbench
