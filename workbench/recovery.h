// Closing the window is a wish to leave, not a crash: a model that was not
// saved is kept in the model library as GENDANNET, and the next start says
// so.
#pragma once

#include <string>

namespace vimra::workbench {

inline constexpr const char* RecoveryModelName = "GENDANNET";

// Makes KeepModelAndEnd the display's close routine; memory that runs out
// outside the arena keeps the model too, then stops as FatalStop does.
void InstallRecovery();
// Keeps an unsaved model (texts being edited included) and ends the
// program as it always ends, with exit code 0.
[[noreturn]] void KeepModelAndEnd();
// Keeps an unsaved model; true when one was written.
bool KeepUnsavedModel();
// The directory of the model library as a name from the home directory.
std::string LibraryDirectory();
// After the start-up: tells once that the last session's model was kept.
void ShowRecoveryNotice();

}  // namespace vimra::workbench
