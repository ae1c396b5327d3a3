// The texts of the error codes, as the user reads them: a code whose low
// byte is not 0 is the workbench's own, otherwise its high byte is a
// run-time code of the engine.
#pragma once

#include <cstdint>
#include <string>

namespace vimra::workbench {

// The one or two lines of a message, each with its leading blank; the
// second is empty for one-line messages. Code 2 (the compile-error lists)
// has no text of its own.
struct MessageText {
  std::string first;
  std::string second;
};

MessageText ErrorMessageText(std::uint16_t code);

}  // namespace vimra::workbench
