/*
 * Copies at most 255 bytes of the cause, closes the screen if a routine is set, and only then
 * prints and halts.
 */
#include "screen/fatal_stop.h"

#include <string>

#include "platform/dos.h"

namespace vimra::screen {

void (*CloseScreenRoutine)() = nullptr;

void FatalStop(std::string_view cause) {
  const std::string copy(cause.substr(0, 255));
  if (CloseScreenRoutine) CloseScreenRoutine();
  platform::WriteStdoutLine("Programmet er stoppet.");
  if (!copy.empty()) platform::WriteStdoutLine("\x8f" "rsag : " + copy);
  platform::Halt(0);
}

}  // namespace vimra::screen
