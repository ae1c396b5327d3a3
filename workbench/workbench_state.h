// The workbench's shared state below every section: the last key and the
// line input, and what the start finds out once.
#pragma once

#include <cstdint>
#include <string>

#include "screen/keys.h"

namespace vimra::workbench {

// --- the last key --------------------------------------------------------------

struct KeyRecord {
  std::uint8_t LastChar = 0;
  std::uint8_t LastScan = 0;
  bool KeyPending = false;
  bool QuitRequested = false;
};

// --- the start ---------------------------------------------------------------

struct StartupRecord {
  std::string HomeDirectory;  // the start-up directory, ending with a slash
  int HelpWindowLines = 22;   // fewer on a screen too low for them
};

// --- line input ------------------------------------------------------------

// The sections' line field: the key that ended it, its text, cursor and mode.
struct LineInputRecord {
  std::uint8_t lastChar = 0;
  std::uint8_t lastScan = 0;
  bool changed = false;
  bool insertMode = true;
  int cursor = 0;
  std::string workString;
};

// The sections read keys by the keyboard layer's names.
using screen::KeyCharacter;
using screen::ScanCode;
using enum screen::KeyCharacter;
using enum screen::ScanCode;

// Waits for a key into LastChar/LastScan and marks it pending. On an RC
// machine Ctrl-P prints the screen instead and is not pending.
void ReadCommandKey();
// The key a section acts on next: the one left pending for it, else a new
// one. The RC's print key prints the screen and is no key here.
void NextSectionKey();
// ESC, or Home, Up, Left, Right, Down, Ctrl-F2, Alt-F1, Alt-F7, F12.
bool IsNavigationKey();
// True when LastChar/LastScan is the extended key with this scan code.
bool IsScan(std::uint8_t scan);

}  // namespace vimra::workbench
