// The texts of the error codes, as the user reads them: a code whose low
// byte is not 0 is the workbench's own, otherwise its high byte is a
// run-time code of the engine.
#pragma once

#include <cstdint>
#include <string>

namespace vimra::screen {

// The workbench's own codes, whole words 1..15. 0 to 3 are also what
// ModelStatus says of the model (fine, none, compile errors, memory short);
// the engine's run-time codes come as a number times 256.
enum MessageCode : std::uint16_t {
  NoMessage = 0,
  NoModel = 1,
  CompileErrorList = 2,
  MemoryShort = 3,
  NoAbscissa = 5,
  DirectoryMissing = 6,
  IllegalName = 7,
  ReadFailed = 8,
  WriteFailed = 9,
  TextHasErrors = 10,
  TextTooLong = 11,
  JoinBelowTooLong = 12,
  JoinAboveTooLong = 13,
  DeleteFailed = 14,
  // A save whose new files are written but not all renamed into place.
  WriteDeferred = 15,
  // A model text file larger than any text the editor holds.
  FileTooLarge = 16,
};

// The one or two lines of a message, each with its leading blank; the
// second is empty for one-line messages. CompileErrorList has no text of
// its own.
struct MessageText {
  std::string first;
  std::string second;
};

MessageText ErrorMessageText(std::uint16_t code);

}  // namespace vimra::screen
