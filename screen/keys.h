// The names of the keys as GetKey hands them out: an ordinary key by its
// character, an extended key (its character 0) by the scan code that follows.
// The line field and the workbench's sections read keys by these names.
#pragma once

#include <cstdint>

namespace vimra::screen {

enum KeyCharacter : std::uint8_t {
  KeyCtrlA = 1,
  KeyCtrlBreak = 3,
  KeyCtrlE = 5,
  KeyCtrlG = 7,
  KeyBackspace = 8,
  KeyTab = 9,
  KeyCtrlL = 12,
  KeyEnter = 13,
  KeyCtrlP = 16,
  KeyCtrlS = 19,
  KeyCtrlV = 22,
  KeyCtrlZ = 26,
  KeyEsc = 27,
  KeySpace = 32,
};

enum ScanCode : std::uint8_t {
  ScanShiftTab = 15,
  ScanAltA = 30,
  ScanF1 = 59, ScanF2 = 60, ScanF3 = 61, ScanF4 = 62, ScanF5 = 63, ScanF6 = 64,
  ScanF7 = 65, ScanF8 = 66, ScanF9 = 67, ScanF10 = 68,
  ScanHome = 71, ScanUp = 72, ScanPgUp = 73, ScanLeft = 75, ScanRight = 77, ScanEnd = 79, ScanDown = 80, ScanPgDn = 81,
  ScanIns = 82, ScanDel = 83,
  ScanCtrlF1 = 94, ScanCtrlF2 = 95, ScanCtrlF9 = 102,
  ScanAltF1 = 104, ScanAltF2 = 105, ScanAltF3 = 106, ScanAltF4 = 107, ScanAltF5 = 108,
  ScanAltF6 = 109, ScanAltF7 = 110, ScanAltF8 = 111, ScanAltF9 = 112, ScanAltF10 = 113,
  ScanCtrlLeft = 115, ScanCtrlRight = 116,
  ScanF11 = 133, ScanF12 = 134,
  ScanCtrlIns = 146,
};

}  // namespace vimra::screen
