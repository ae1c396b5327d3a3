#include "settings/graphics_startup.h"

#include <algorithm>
#include <array>
#include <string>

#include "graphics/bgi/graphics.h"
#include "graphics/display/display.h"
#include "platform/codepage.h"
#include "platform/dos.h"
#include "screen/axes.h"
#include "screen/fatal_stop.h"
#include "screen/line_input.h"
#include "screen/low_level.h"
#include "screen/rc_video.h"
#include "screen/screen_state.h"
#include "screen/text_screen.h"
#include "screen/windows.h"
#include "settings/settings_file.h"

namespace vimra::settings {

std::uint8_t RcFlag = 0;

namespace {

constexpr unsigned GraphBufferSize = 256;

constexpr int VgaHighMode = 2;

// The Danish letters and two arrows, patched into characters 128-255 of the
// 8 x 8 font: code, then the eight rows from the top.
struct Glyph {
  std::uint8_t code;
  std::array<std::uint8_t, 8> rows;
};
constexpr std::array<Glyph, 8> DanishGlyphs{{
    {145, {0x00, 0x00, 0x7C, 0x12, 0x7C, 0xD8, 0x7E, 0x00}},  // æ
    {146, {0x3E, 0x6C, 0xCC, 0xFE, 0xCC, 0xCC, 0xCE, 0x00}},  // Æ
    {155, {0x00, 0x02, 0x7C, 0xCE, 0xD6, 0xE6, 0x7C, 0x80}},  // ø
    {157, {0x3A, 0x6C, 0xCE, 0xD6, 0xE6, 0x6C, 0xB8, 0x00}},  // Ø
    {134, {0x30, 0x30, 0x78, 0x0C, 0x7C, 0xCC, 0x7E, 0x00}},  // å
    {143, {0x38, 0x6C, 0x7C, 0xC6, 0xFE, 0xC6, 0xC6, 0x00}},  // Å
    {195, {0x80, 0x90, 0xB0, 0xFF, 0xB0, 0x90, 0x80, 0x00}},  // right-pointing arrow
    {180, {0x01, 0x09, 0x0D, 0xFF, 0x0D, 0x09, 0x01, 0x00}},  // left-pointing arrow
}};

// The RC character generator holds the machine's own character set; these
// exchanges, in this order, put the code page 865 letters where the program
// writes them. Closing the screen makes them again backwards.
constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 17> RcGlyphExchanges{{
    {124, 155}, {24, 124}, {146, 24}, {91, 146}, {18, 91},  {92, 157}, {19, 92},  {93, 143}, {20, 93},
    {21, 94},   {145, 26}, {123, 145}, {23, 123}, {144, 27}, {125, 134}, {25, 125}, {147, 25},
}};

// Four glyphs of the program's own, exchanged with the generator's: two
// arrows, a left-pointing triangle and a thick bar. Nine rows each, as pairs
// FF xx, then zeros.
struct HeldGlyph {
  std::uint8_t code;
  std::array<std::uint8_t, platform::bgi::RcGlyphBytes> bytes;
};
constexpr HeldGlyph MakeHeldGlyph(std::uint8_t code, std::array<std::uint8_t, 9> rows) {
  HeldGlyph glyph{code, {}};
  for (std::size_t r = 0; r < rows.size(); ++r) {
    glyph.bytes[2 * r] = 0xFF;
    glyph.bytes[2 * r + 1] = rows[r];
  }
  return glyph;
}
// Per process: swapped with the generator's glyphs and back, so it holds
// whichever half the generator does not.
std::array<HeldGlyph, 4> rcHeldGlyphs{{
    MakeHeldGlyph(195, {0x80, 0x90, 0xB0, 0xF0, 0xFE, 0xF0, 0xB0, 0x90, 0x80}),
    MakeHeldGlyph(180, {0x02, 0x12, 0x1A, 0x1E, 0xFE, 0x1E, 0x1A, 0x12, 0x02}),
    MakeHeldGlyph(17, {0x01, 0x03, 0x07, 0x0F, 0x1F, 0x0F, 0x07, 0x03, 0x01}),
    MakeHeldGlyph(196, {0x00, 0x00, 0x00, 0xF8, 0xF8, 0xF8, 0x00, 0x00, 0x00}),
}};

void SwapGeneratorGlyphs(std::uint8_t a, std::uint8_t b) {
  auto& generator = platform::bgi::RcCharacterGenerator();
  std::swap_ranges(generator.begin() + a * platform::bgi::RcGlyphBytes,
                   generator.begin() + (a + 1) * platform::bgi::RcGlyphBytes,
                   generator.begin() + b * platform::bgi::RcGlyphBytes);
}

void SwapHeldGlyphs() {
  auto& generator = platform::bgi::RcCharacterGenerator();
  for (HeldGlyph& held : rcHeldGlyphs)
    std::swap_ranges(held.bytes.begin(), held.bytes.end(), generator.begin() + held.code * platform::bgi::RcGlyphBytes);
}

void ExchangeRcGlyphs() {
  for (const auto& [a, b] : RcGlyphExchanges) SwapGeneratorGlyphs(a, b);
  SwapHeldGlyphs();
}

void RestoreRcGlyphs() {
  for (auto it = RcGlyphExchanges.rbegin(); it != RcGlyphExchanges.rend(); ++it) SwapGeneratorGlyphs(it->first, it->second);
  SwapHeldGlyphs();
}

// Per process, as the graphics library and the exit chain they change: what
// the opening of the screen put into them, for the closing to take back.
bool rcGlyphsExchanged = false;

const platform::bgi::CharacterTable* savedCharacterTable = nullptr;
platform::bgi::CharacterTable danishCharacterTable{};
platform::ExitHandler savedExitHandler = nullptr;

void ClampColour(std::uint16_t& colour, int maxColour) {
  if (colour > maxColour) colour = static_cast<std::uint16_t>(maxColour);
}

int WorkAreaBottom() {
  return screen::ScreenMaxY() - 5 * screen::Screen().cellHeight - Settings().layoutBottomMargin1 -
         Settings().layoutBottomMargin2;
}

}  // namespace

int DetectRc50Hz() { return screen::MachineKind == screen::Rc50Hz ? 0 : platform::bgi::grError; }

int DetectRc60Hz() { return screen::MachineKind == screen::Rc60Hz ? 0 : platform::bgi::grError; }

void PrepareGraphicsDrivers() {
  platform::bgi::SetGraphBufSize(GraphBufferSize);
  RcFlag = screen::MachineKind != screen::IbmPc ? 1 : 0;
  screen::Screen().cellHeight = 9 + RcFlag;
  screen::Screen().cellWidth = 8 - RcFlag;
  // A failure here only means the RC drivers are not there; detection then
  // falls through to the PC's adapters, which is what a PC wants anyway.
  platform::bgi::InstallUserDriver("RC50HZ", DetectRc50Hz);
  platform::bgi::RegisterBGIdriver("RC50HZ");
  platform::bgi::InstallUserDriver("RC60HZ", DetectRc60Hz);
  platform::bgi::RegisterBGIdriver("RC60HZ");
}

void OpenScreen(std::optional<platform::display::DisplayKind> display) {
  namespace bgi = platform::bgi;
  if (RcFlag && !rcGlyphsExchanged) {
    ExchangeRcGlyphs();
    rcGlyphsExchanged = true;
  }
  bgi::InitGraph(Settings().graphDriver, Settings().graphMode, "");
  const int result = bgi::GraphResult();
  if (result != bgi::grOk) {
    platform::WriteStderrLine("Fejl i grafik : \"" + bgi::GraphErrorMsg(result) + "\".");
    platform::Halt(1);
  }
  // The graphics screen is shown by a window, or headless; a display that
  // cannot be had is a graphics error like any other.
  if (!(display ? platform::display::StartDisplay(*display) : platform::display::StartDisplay())) {
    bgi::CloseGraph();
    platform::WriteStderrUtf8Line("Fejl i grafik : \"" + platform::display::DisplayError() + "\".");
    platform::Halt(1);
  }
  const int maxColour = bgi::GetMaxColor();
  MaxColourSource = bgi::GetMaxColor;
  for (std::uint16_t& colour : Settings().colours) ClampColour(colour, maxColour);

  // On a PC the library draws characters 128-255 from a table that the
  // program may replace; the RC's letters were put right in its generator.
  if (!RcFlag) {
    savedCharacterTable = bgi::UpperCharacterTable();
    if (savedCharacterTable) danishCharacterTable = *savedCharacterTable;
    for (const Glyph& glyph : DanishGlyphs)
      std::copy(glyph.rows.begin(), glyph.rows.end(), danishCharacterTable.begin() + (glyph.code - 128) * 8);
    bgi::SetUpperCharacterTable(&danishCharacterTable);
  }
  // The RC machine's primitives write its video memory directly.
  screen::ClearRoutine = RcFlag ? screen::ClearViewportFast : screen::LibraryClear;
  screen::FillRoutine = RcFlag ? screen::FillBoxFast : screen::LibraryFill;

  const int maxX = bgi::GetMaxX();
  const int maxY = bgi::GetMaxY();
  for (int n = 1; n <= screen::WindowCount; ++n) {
    screen::DefineWindow(n, 0, maxX, 0, maxY);
    screen::SetGraphRange(n, platform::Real6::FromInt(0), platform::Real6::FromInt(maxX), platform::Real6::FromInt(0),
                          platform::Real6::FromInt(maxY));
    screen::SetWindowColours(n, 1, 0);
    screen::SetWindowTitle(n, "");
    screen::SelectWindow(n, false);
  }
  screen::ForgetPopupBuffers();
  screen::SelectWindow(1, false);
  screen::SelectGraphRange(1);
  screen::ResetTextStyle();
  screen::Screen().axesMarginWidth = 6 * screen::Screen().cellWidth + 2;
  screen::Screen().axesMarginHeight = screen::Screen().cellHeight + 4;
  screen::Screen().scrollPosition = 1;

  savedExitHandler = platform::ExitProc;
  platform::ExitProc = CloseScreen;
  screen::CloseScreenRoutine = CloseScreen;
}

void CloseScreen() {
  namespace bgi = platform::bgi;
  platform::display::StopDisplay();
  bgi::CloseGraph();
  screen::ClearTextScreen();
  if (rcGlyphsExchanged) {
    RestoreRcGlyphs();
    rcGlyphsExchanged = false;
  } else {
    bgi::SetUpperCharacterTable(savedCharacterTable);
  }
  // Taken out of the exit chain, which goes on with what it replaced.
  platform::ExitProc = savedExitHandler;
  screen::CloseScreenRoutine = nullptr;
}

void ComputeLayoutMargins() {
  const bool vgaHigh = Settings().graphDriver == platform::bgi::VGA && Settings().graphMode == VgaHighMode;
  Settings().layoutTopMargin = vgaHigh ? 10 : 0;
  Settings().layoutBottomMargin1 = vgaHigh ? 10 : 0;
  Settings().layoutBottomMargin2 = vgaHigh ? 15 : 0;
}

void SplitLayout() {
  const int maxX = screen::ScreenMaxX();
  screen::DefineWindow(1, 0, maxX / 2, Settings().layoutTopMargin, WorkAreaBottom());
  screen::DefineWindow(2, maxX / 2 + 1, maxX, Settings().layoutTopMargin, WorkAreaBottom());
}

void SingleLayout() {
  const int maxX = screen::ScreenMaxX();
  screen::DefineWindow(1, 0, maxX, Settings().layoutTopMargin, WorkAreaBottom());
  screen::DefineWindow(2, 0, maxX, Settings().layoutTopMargin, WorkAreaBottom());
}

}  // namespace vimra::settings
