/*
 * Detects the machine once at the start, clears any pending scan code and rings the bell. Until
 * StartLowLevelServices has run, IsRcMachine answers false.
 */
#include "screen/low_level.h"

#include "graphics/bios.h"
#include "platform/dos.h"
#include "screen/screen_state.h"

namespace vimra::screen {

std::uint8_t MachineKind = IbmPc;

namespace {

std::uint8_t DetectMachine() {
  const int frequency = platform::RcSystemBlockFrequencyByte();
  // A negative answer, like any value above 3, counts as an IBM PC.
  if (frequency < 0) return IbmPc;
  if (frequency == 0 || frequency == 1) return Rc50Hz;
  if (frequency == 2 || frequency == 3) return Rc60Hz;
  return IbmPc;
}

}  // namespace

void StartLowLevelServices() {
  MachineKind = DetectMachine();
  Screen().pendingScanCode = 0;
}

void Bell() { platform::WriteStdout("\a"); }

}  // namespace vimra::screen
