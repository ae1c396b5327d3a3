// vimra: the workbench.
//
//   vimra [SETTINGS]
//
// SETTINGS names the settings file without its extension (default
// VIMRAII.SET in the current directory, the home directory of the session:
// the help files are read from it, the model library lies under it).

#include "engine/faults.h"
#include "hardcopy/print_screen.h"
#include "lang/statements.h"
#include "platform/dos.h"
#include "screen/fatal_stop.h"
#include "screen/low_level.h"
#include "screen/memory.h"
#include "settings/graphics_startup.h"
#include "settings/settings_file.h"
#include "workbench/main_menu.h"
#include "workbench/recovery.h"
#include "workbench/session.h"

#ifdef __EMSCRIPTEN__
#include <string>

#include "graphics/display/web_page.h"
#include "platform/codepage.h"
#include "workbench/run_gif.h"

namespace {

// The browser keeps no picture files: every picture print is a download,
// numbered within the session as the desktop numbers its files.
bool OfferNumberedPicture(const vimra::platform::bgi::Framebuffer& picture, std::string& error) {
  static int offered = 0;
  if (!vimra::platform::display::OfferPicture(vimra::hardcopy::PictureFileName(offered + 1), picture)) {
    error = "the browser made no PNG of the screen";
    return false;
  }
  ++offered;
  return true;
}

// GRAF's GIF stays in the library and comes to the user as a download too.
void OfferGif(const std::string& dosName, const std::string& ownName) {
  constexpr std::size_t LargestOffer = std::size_t{64} << 20;
  std::string bytes;
  if (vimra::platform::ReadFileUpTo(dosName, LargestOffer, bytes) == vimra::platform::FileRead::Read)
    vimra::platform::display::OfferDownload(vimra::platform::Cp865ToUtf8(ownName), bytes);
}

}  // namespace
#endif

int main(int argc, char** argv) {
  using namespace vimra;
  // Until there is a model to keep, memory that runs out only stops.
  screen::InstallOutOfMemoryEnd([] { screen::FatalStop("For lidt lager."); });
  platform::SetCommandLine(argc, argv);
  workbench::SessionRecord session;
  workbench::UseSession(session);
  if (!workbench::LockWorkspace()) return 1;
  screen::StartLowLevelServices();
  settings::LoadSettings();
  hardcopy::InstallPrintScreenKey();
#ifdef __EMSCRIPTEN__
  hardcopy::SetPictureOutput(OfferNumberedPicture);
  workbench::SetGifOffer(OfferGif);
  platform::display::SetUnsavedQuery(workbench::HasUnsavedWork);
#endif
  settings::OpenScreen();
  workbench::InstallRecovery();
  workbench::StartWorkbench(true);
  workbench::MainMenu();
  platform::Halt(0);
}
