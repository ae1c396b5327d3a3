// Arbitrary bytes as the settings file, read over the defaults in a folder
// of the process's own, as the start reads VIMRAII.SET.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "fuzz/scratch_folder.h"
#include "settings/settings_file.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  vimra::fuzz::KeepPathsAbsolute(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vimra;
  static const bool started = (fuzz::EnterScratchFolder("settings_fuzz"), true);
  (void)started;
  std::ofstream("FUZZ.SET", std::ios::binary | std::ios::trunc)
      << std::string_view(reinterpret_cast<const char*>(data), size);
  settings::SetDefaultSettings();
  if (!settings::ReadSettingsFile("FUZZ.SET")) std::abort();
  const settings::SettingsRecord& read = settings::Settings();
  for (const std::uint16_t colour : read.colours)
    if (colour > 15) std::abort();
  if (read.pace < 0 || (read.decimalSign != ',' && read.decimalSign != '.')) std::abort();
  if (read.editorName.size() > 8 || read.tableFileName.size() > 8 || read.tableFileExt.size() > 3 ||
      read.definitionsFileExt.size() > 3 || read.modelLibrary.size() > 255)
    std::abort();
  if (read.lightTheme) {
    // Black on white, and no colour left too pale for it.
    if (settings::TextColour() != 0 || settings::BackgroundColour() != 15) std::abort();
    for (int curve = 1; curve <= 9; ++curve) {
      const int colour = settings::GraphColour(curve);
      if (colour == 7 || colour >= 9) std::abort();
    }
    const auto colours = read.colours;
    settings::UseLightTheme();
    if (settings::Settings().colours != colours) std::abort();
  }
  return 0;
}
