// The lowest layer, started before the settings and the graphics screen.
#pragma once

#include <cstdint>

namespace vimra::screen {

enum MachineKindValue : std::uint8_t {
  IbmPc = 0,
  Rc50Hz = 1,
  Rc60Hz = 2,
};

// Per process: the machine, found once at the start.
extern std::uint8_t MachineKind;

inline bool IsRcMachine() { return MachineKind != IbmPc; }

// Memory flag up, heap hook in, machine detected, keyboard and text-screen
// state at their start values.
void StartLowLevelServices();

// The terminal's bell: every refused key and every message rings it.
void Bell();

}  // namespace vimra::screen
