// What the hardcopy tests share: a graphics screen of a chosen mode opened
// headless, the printer pointed at a file of the scratch directory, and
// byte strings written as the printers' manuals write them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "hardcopy/print_screen.h"
#include "graphics/bgi/graphics.h"
#include "platform/dos.h"
#include "screen/low_level.h"
#include "settings/graphics_startup.h"
#include "settings/settings_file.h"

namespace vimra::hardcopy::testing {

namespace bgi = platform::bgi;

struct ScreenMode {
  const char* name;
  int driver;  // Rc for the RC machine's screen
  int mode;
  int width;
  int height;
};
inline constexpr int Rc = -1;

inline constexpr ScreenMode Vga480{"VGA 640 x 480", bgi::VGA, 2, 640, 480};
inline constexpr ScreenMode Ega350{"EGA 640 x 350", bgi::EGA, 1, 640, 350};
inline constexpr ScreenMode Vga200{"VGA 640 x 200", bgi::VGA, 0, 640, 200};
inline constexpr ScreenMode Att400{"AT&T 640 x 400", bgi::ATT400, 5, 640, 400};
inline constexpr ScreenMode Herc348{"Hercules 720 x 348", bgi::HercMono, 0, 720, 348};
inline constexpr ScreenMode Rc250{"RC 640 x 250", Rc, 0, 640, 250};

inline std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (const int v : values) out.push_back(static_cast<char>(v));
  return out;
}

inline std::string Zeros(std::size_t count) { return std::string(count, '\0'); }

class HardcopyTest : public ::testing::Test {
 protected:
  static constexpr const char* PrintFile = "print.prn";

  void SetUp() override {
    screen::MachineKind = screen::IbmPc;
    settings::SetDefaultSettings();
    std::filesystem::remove(PrintFile);
    platform::SetPrinterPatience(platform::DefaultPrinterPatience);
    platform::ChoosePrinter(PrintFile);
  }
  void TearDown() override {
    bgi::CloseGraph();
    bgi::ResetUserDrivers();
    screen::MachineKind = screen::IbmPc;
    settings::SetDefaultSettings();
  }

  // A blank screen (colour 0) of the mode; the RC screen on an RC machine.
  static void Open(const ScreenMode& m) {
    bgi::CloseGraph();
    int driver = m.driver;
    int mode = m.mode;
    if (m.driver == Rc) {
      screen::MachineKind = screen::Rc50Hz;
      bgi::ResetUserDrivers();
      settings::PrepareGraphicsDrivers();
      driver = bgi::Detect;
    }
    bgi::InitGraph(driver, mode, "");
    ASSERT_EQ(bgi::GraphResult(), bgi::grOk) << m.name;
    ASSERT_EQ(bgi::GetMaxX() + 1, m.width) << m.name;
    ASSERT_EQ(bgi::GetMaxY() + 1, m.height) << m.name;
  }

  // The bytes one print of the screen sends to a printer of the kind.
  static std::string Print(int kind) {
    settings::Settings().printerKind = static_cast<std::uint8_t>(kind);
    std::filesystem::remove(PrintFile);
    PrintScreen();
    std::string bytes;
    platform::ReadFileBytes(PrintFile, bytes);
    return bytes;
  }

  static void Box(int x1, int y1, int x2, int y2, int colour = 1) {
    bgi::SetFillStyle(bgi::SolidFill, colour);
    bgi::Bar(x1, y1, x2, y2);
  }
};

}  // namespace vimra::hardcopy::testing
