#include "workbench/recovery.h"

#include <string_view>

#include "platform/display/display.h"
#include "platform/dos.h"
#include "screen/fatal_stop.h"
#include "screen/memory.h"
#include "settings/settings_file.h"
#include "workbench/help_window.h"
#include "workbench/model_files.h"
#include "workbench/text_editor.h"
#include "workbench/view_settings.h"
#include "workbench/workbench_state.h"

namespace vimra::workbench {

namespace {

// Left in the home directory when a model was kept, so that the next start
// can say where it is.
constexpr std::string_view NoticeFile = "VIMRAII.GEN";

std::string TextForFile(const TextBuffer& text) {
  std::string_view view = TextView(text);
  if (!view.empty() && view.back() == 26) view.remove_suffix(1);
  return std::string(view);
}

}  // namespace

std::string LibraryDirectory() {
  const std::string& library = settings::ModelLibrary;
  if (library.empty()) return HomeDirectory;
  if (library.front() == '/' || library.front() == '\\') return library + "/";
  return HomeDirectory + library + "/";
}

bool KeepUnsavedModel() {
  // A line being typed is in the editor, not yet in its buffer.
  if (StoreEditedLine()) Unsaved = true;
  if (!Unsaved || !HasModel()) return false;
  const std::string directory = LibraryDirectory();
  if (!platform::MakeDirectory(directory)) return false;
  const ModelFileNamesRecord files = ModelFileNames(directory + RecoveryModelName);
  const bool written = platform::WriteFileBytes(files.model, TextForFile(ModelText)) &&
                       platform::WriteFileBytes(files.values, TextForFile(ValuesText)) &&
                       WriteViewSettings(files.parameters, ViewSettings);
  if (written) platform::WriteFileBytes(HomeDirectory + std::string(NoticeFile), std::string(RecoveryModelName));
  return written;
}

void KeepModelAndEnd() {
  KeepUnsavedModel();
  platform::Halt(0);
}

void InstallRecovery() {
  platform::display::SetCloseHook([] { KeepModelAndEnd(); });
  screen::InstallOutOfMemoryEnd([] {
    KeepUnsavedModel();
    screen::FatalStop("For lidt lager.");
  });
}

void ShowRecoveryNotice() {
  const std::string notice = HomeDirectory + std::string(NoticeFile);
  if (!platform::FileExists(notice)) return;
  platform::DeleteFile(notice);
  SetHelpLine(1, " Sidst blev vinduet lukket, f\x9br");
  SetHelpLine(2, " modellen var gemt. Den ligger nu i");
  SetHelpLine(3, std::string(" modelbiblioteket som ") + RecoveryModelName + ".");
  SetHelpLine(5, "  Tryk en taste.");
  ShowHelp("7", false);
}

}  // namespace vimra::workbench
