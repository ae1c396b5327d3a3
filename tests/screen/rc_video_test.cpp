/*
 * Checks fast box drawing and the loadable character generator on an emulated RC screen. The
 * fixture selects the machine, lets detection open its two-colour mode and paints every pixel 1,
 * so cleared pixels show up as 0. Results are read from the framebuffer through At, or a word at a
 * time through the video memory calls. The character generator test stands outside the fixture
 * because it opens and closes the screen through the settings code.
 */
#include "screen/rc_video.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/bgi/graphics.h"
#include "screen/low_level.h"
#include "screen/screen_state.h"
#include "settings/graphics_startup.h"
#include "settings/settings_file.h"

namespace vimra::screen {
namespace {

namespace bgi = platform::bgi;

class RcVideo : public ::testing::Test {
 protected:
  void SetUp() override {
    // The machine must be set before the graphics start, because the RC drivers' detection answers
    // according to MachineKind.
    MachineKind = Rc50Hz;
    bgi::ResetUserDrivers();
    settings::PrepareGraphicsDrivers();
    int driver = bgi::Detect;
    int mode = 0;
    bgi::InitGraph(driver, mode, "");
    ASSERT_EQ(bgi::GraphResult(), bgi::grOk);
    ASSERT_EQ(bgi::GetMaxColor(), 1);
    bgi::SetFillStyle(bgi::SolidFill, 1);
    bgi::Bar(0, 0, bgi::GetMaxX(), bgi::GetMaxY());
  }
  void TearDown() override {
    bgi::CloseGraph();
    MachineKind = IbmPc;
  }
  // Takes absolute screen coordinates, so a viewport set by a test does not shift what is read.
  static int At(int x, int y) { return bgi::Screen().pixels[static_cast<std::size_t>(y * bgi::Screen().width + x)]; }
};

TEST_F(RcVideo, TheVideoMemoryIsStripsOfSixteenPixels) {
  bgi::PutPixel(17, 3, 0);
  // The leftmost pixel of a strip is the highest bit. Pixel 17 is the second of strip 1, so
  // clearing it takes 0x4000 from 0xFFFF.
  EXPECT_EQ(bgi::GetVideoWord(1, 3), 0xBFFF);
  bgi::PutVideoWord(0, 0, 0x8001);
  EXPECT_EQ(At(0, 0), 1);
  EXPECT_EQ(At(1, 0), 0);
  EXPECT_EQ(At(15, 0), 1);
}

TEST_F(RcVideo, FillAndInvertTouchOnlyTheBoxAcrossStrips) {
  FillBoxFast(20, 4, 3, 2);  // corners in any order
  for (int x = 2; x <= 21; ++x)
    for (int y = 1; y <= 5; ++y) EXPECT_EQ(At(x, y), (x >= 3 && x <= 20 && y >= 2 && y <= 4) ? 0 : 1) << x << "," << y;
  // Columns 0 to 2 were still 1 and turn 0, while 3 to 5 had been cleared by the fill and turn 1.
  // Column 6 stays 0 because the inversion stops at 5.
  InvertBoxFast(0, 3, 5, 3);
  EXPECT_EQ(At(0, 3), 0);
  EXPECT_EQ(At(2, 3), 0);
  EXPECT_EQ(At(3, 3), 1);
  EXPECT_EQ(At(5, 3), 1);
  EXPECT_EQ(At(6, 3), 0);
}

TEST_F(RcVideo, TheViewportLimitsTheBox) {
  bgi::SetViewPort(100, 50, 131, 60, true);
  FillBoxFast(-5, -5, 500, 500);
  EXPECT_EQ(At(99, 55), 1);
  EXPECT_EQ(At(100, 50), 0);
  EXPECT_EQ(At(131, 60), 0);
  EXPECT_EQ(At(132, 55), 1);
  EXPECT_EQ(At(110, 61), 1);
  bgi::SetViewPort(200, 100, 220, 110, true);
  ClearViewportFast();
  EXPECT_EQ(At(200, 100), 0);
  EXPECT_EQ(At(220, 110), 0);
  EXPECT_EQ(At(221, 110), 1);
}

TEST_F(RcVideo, TextComesFromTheCharacterGeneratorInSevenByTenCells) {
  EXPECT_EQ(bgi::TextWidth("AB"), 14);
  EXPECT_EQ(bgi::TextHeight("AB"), 10);
}

// The generator starts with the machine's own letters; opening the screen
// exchanges glyphs so that the code page 865 letters stand at their codes,
// and closing it puts every glyph back.
TEST(RcCharacterGenerator, OpeningTheScreenExchangesGlyphsAndClosingPutsThemBack) {
  MachineKind = Rc50Hz;
  bgi::ResetUserDrivers();
  settings::PrepareGraphicsDrivers();
  settings::Settings().graphDriver = bgi::Detect;
  settings::Settings().graphMode = 0;
  // This is a copy, while `open` below refers to the live generator. The exchanged glyphs must
  // therefore be compared before CloseScreen puts them back.
  const bgi::RcCharacterGeneratorMemory own = bgi::RcCharacterGenerator();
  auto glyph = [](const bgi::RcCharacterGeneratorMemory& memory, int code) {
    return std::vector<std::uint8_t>(memory.begin() + code * bgi::RcGlyphBytes,
                                     memory.begin() + (code + 1) * bgi::RcGlyphBytes);
  };
  settings::OpenScreen();
  const bgi::RcCharacterGeneratorMemory& open = bgi::RcCharacterGenerator();
  EXPECT_EQ(glyph(open, 155), glyph(own, 124));  // ø from the machine's |
  EXPECT_EQ(glyph(open, 146), glyph(own, 91));   // Æ from its [
  EXPECT_EQ(glyph(open, 91), glyph(own, 18));    // [ from where the machine keeps it
  EXPECT_EQ(glyph(open, 65), glyph(own, 65));
  const std::vector<std::uint8_t> rightArrow = glyph(open, 195);
  EXPECT_EQ(rightArrow[1], 0x80);
  EXPECT_EQ(rightArrow[9], 0xFE);
  EXPECT_EQ(rightArrow[18], 0);
  settings::CloseScreen();
  EXPECT_TRUE(bgi::RcCharacterGenerator() == own);
  MachineKind = IbmPc;
}

}  // namespace
}  // namespace vimra::screen
