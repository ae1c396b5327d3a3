// The workbench's shared state below every section: the last key and the
// line input, and what the start finds out once.
#pragma once

#include <cstdint>
#include <string>

namespace vimra::workbench {

// --- the last key --------------------------------------------------------------

struct KeyRecord {
  std::uint8_t LastChar = 0;
  std::uint8_t LastScan = 0;
  bool KeyPending = false;
  bool QuitRequested = false;
};

extern KeyRecord Key;

// --- the start ---------------------------------------------------------------

struct StartupRecord {
  std::string HomeDirectory;  // the start-up directory, ending with a slash
  int HelpWindowLines = 22;   // fewer on a screen too low for them
};

extern StartupRecord Startup;

// --- line input ------------------------------------------------------------

extern std::uint8_t InputLastChar;
extern std::uint8_t InputLastScan;
extern bool InputChanged;
extern bool InsertMode;
extern int InputCursor;
extern std::string WorkString;

// Ordinary keys the sections act on, by character.
enum KeyCharacter : std::uint8_t {
  KeyCtrlE = 5, KeyBackspace = 8, KeyEnter = 13, KeyCtrlS = 19, KeyCtrlV = 22, KeyEsc = 27, KeySpace = 32,
};

// Extended keys by scan code.
enum ScanCode : std::uint8_t {
  ScanF1 = 59, ScanF2 = 60, ScanF3 = 61, ScanF4 = 62, ScanF5 = 63, ScanF6 = 64,
  ScanF7 = 65, ScanF8 = 66, ScanF9 = 67, ScanF10 = 68,
  ScanHome = 71, ScanUp = 72, ScanLeft = 75, ScanRight = 77, ScanEnd = 79, ScanDown = 80,
  ScanIns = 82, ScanDel = 83,
  ScanCtrlF1 = 94, ScanCtrlF2 = 95,
  ScanAltF1 = 104, ScanAltF2 = 105, ScanAltF3 = 106, ScanAltF4 = 107, ScanAltF5 = 108,
  ScanAltF6 = 109, ScanAltF7 = 110, ScanAltF8 = 111, ScanAltF9 = 112, ScanAltF10 = 113,
  ScanCtrlLeft = 115, ScanCtrlRight = 116,
  ScanF11 = 133, ScanF12 = 134,
  ScanCtrlIns = 146,
};

// Waits for a key into LastChar/LastScan and marks it pending. On an RC
// machine Ctrl-P prints the screen instead and is not pending.
void ReadCommandKey();
// The key a section acts on next: the one left pending for it, else a new
// one. The RC's print key prints the screen and is no key here.
void NextSectionKey();
// ESC, or Home, Up, Left, Right, Down, Ctrl-F2, Alt-F1, Alt-F7, F12.
bool IsNavigationKey();
// True when LastChar/LastScan is the extended key with this scan code.
inline bool IsScan(std::uint8_t scan) { return Key.LastChar == 0 && Key.LastScan == scan; }

}  // namespace vimra::workbench
