// Closing the window is a wish to leave, not a crash: after a yes, a model
// that was not saved is kept in the model library as GENDANNET, and the next
// start says so.
#pragma once

#include <string>

namespace vimra::workbench {

inline constexpr const char* RecoveryModelName = "GENDANNET";

// Makes AskToEnd the display's close routine and KeepModelAndEnd its end
// routine (the end of a key script, SIGTERM, SIGHUP); memory that runs out
// outside the arena keeps the model too, then stops as FatalStop does.
void InstallRecovery();
// A close of the window (or Ctrl-C) asks in the key strip whether to end;
// yes ends as KeepModelAndEnd, anything else puts back what the question
// covered and the program goes on where it was.
void AskToEnd();
// Keeps an unsaved model (texts being edited included) and ends the
// program as it always ends, with exit code 0.
[[noreturn]] void KeepModelAndEnd();
// Keeps an unsaved model; true when one was written. It goes to the model
// library under the first of GENDANNET, GENDANNE2, ... that no file has,
// so that an older recovery is never replaced; a library that takes nothing
// gives way to the home directory of the session, then to the user's data
// directory, and standard error says where it went. When no place takes
// it, standard error says so.
bool KeepUnsavedModel();
// Whether there is a model that is not saved; a line being typed goes into
// its text first.
bool HasUnsavedWork();
// At the start: finishes the saves and recoveries a crash cut short, in the
// library, the home directory and the user's data directory.
void CompleteInterruptedWrites();
// The directory of the model library as a name from the home directory.
std::string LibraryDirectory();
// After the start-up: tells once, for each model kept since the last
// start, where it is.
void ShowRecoveryNotice();

}  // namespace vimra::workbench
