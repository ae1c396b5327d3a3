/*
 * Holds the shared key and line input state and reads command keys into it. KeyPending passes a
 * key on from its reader to the next NextSectionKey call, which then takes it without waiting.
 */
#include "workbench/workbench_state.h"

#include "screen/keyboard.h"
#include "screen/line_input.h"
#include "screen/low_level.h"

namespace vimra::workbench {

KeyRecord Key;
StartupRecord Startup;

std::uint8_t InputLastChar = 0;
std::uint8_t InputLastScan = 0;
bool InputChanged = false;
bool InsertMode = true;
int InputCursor = 0;
std::string WorkString;

void ReadCommandKey() {
  Key.LastChar = screen::GetKey();
  // An extended key arrives as 0 and then its scan code. For other keys the scan code is cleared,
  // so no old one remains.
  Key.LastScan = Key.LastChar == 0 ? screen::GetKey() : 0;
  if (screen::IsRcMachine() && Key.LastChar == KeyCtrlP) {
    if (screen::PrintScreenRoutine) screen::PrintScreenRoutine();
    // KeyPending stays as it was, so NextSectionKey goes on reading.
    return;
  }
  Key.KeyPending = true;
}

void NextSectionKey() {
  while (!Key.KeyPending) ReadCommandKey();
  Key.KeyPending = false;
}

bool IsNavigationKey() {
  if (Key.LastChar == KeyEsc) return true;
  if (Key.LastChar != 0) return false;
  switch (Key.LastScan) {
    case ScanHome: case ScanUp: case ScanLeft: case ScanRight: case ScanDown:
    case ScanCtrlF2: case ScanAltF1: case ScanAltF7: case ScanF12:
      return true;
    default:
      return false;
  }
}

}  // namespace vimra::workbench
