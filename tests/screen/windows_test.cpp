/*
 * Checks the numbered text windows on a 640 x 480 screen by comparing their geometry and the
 * pixels they leave. Most tests define a window, select it, and then inspect
 * Screen().currentWindow, the working copy on which drawing, framing and clearing operate. Popups
 * and saved areas are checked by comparing the framebuffer before and after. The fixture fixes the
 * cell at 8 x 9 pixels, which the expected coordinates rely on.
 */
#include "screen/windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/bgi/graphics.h"
#include "screen/low_level.h"
#include "screen/screen_state.h"

namespace vimra::screen {
namespace {

namespace bgi = platform::bgi;

class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    MachineKind = IbmPc;
    int driver = bgi::VGA;
    int mode = 2;
    bgi::InitGraph(driver, mode, "");
    ASSERT_EQ(bgi::GraphResult(), bgi::grOk);
    Screen().cellWidth = 8;
    Screen().cellHeight = 9;
    Screen().axesMarginWidth = 6 * 8 + 2;
    Screen().axesMarginHeight = 9 + 4;
    ForgetPopupBuffers();
    // Each window is set back to the full screen, without a title, so that definitions made by one
    // test do not reach the next.
    for (int n = 1; n <= WindowCount; ++n) {
      DefineWindow(n, 0, 639, 0, 479);
      SetWindowColours(n, 15, 0);
      SetWindowTitle(n, "");
    }
    SelectWindow(1, false);
    ResetTextStyle();
  }
  void TearDown() override { bgi::CloseGraph(); }

  // Whether any pixel of the screen box (inclusive) is not the background.
  static bool Inked(int x1, int y1, int x2, int y2) {
    // Background means colour 0 here, which matches the colours SetUp gives the windows. A window
    // with another background would count as inked all over.
    const bgi::Framebuffer& screen = bgi::Screen();
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        if (screen.pixels[static_cast<std::size_t>(y * screen.width + x)] != 0) return true;
    return false;
  }
};

TEST_F(Windows, DefineWindowOrdersItsCorners) {
  // The arguments are two x values followed by two y values. Sizes are differences, so 100 to 300
  // gives a width of 200 although both edge columns belong to the window.
  DefineWindow(2, 300, 100, 200, 50);
  SelectWindow(2, true);
  EXPECT_EQ(Screen().currentWindow.outerX, 100);
  EXPECT_EQ(Screen().currentWindow.outerY, 50);
  EXPECT_EQ(WindowWidth(), 200);
  EXPECT_EQ(WindowHeight(), 150);
}

TEST_F(Windows, FrameTitleAndClearingLevelsMoveTheInnerRectangle) {
  DefineWindow(2, 100, 300, 50, 200);
  SetWindowTitle(2, "GRAF");
  SelectWindow(2, true);
  FrameWindow();
  EXPECT_TRUE(Screen().currentWindow.framed);
  EXPECT_TRUE(Screen().currentWindow.titleBar);
  EXPECT_EQ(Screen().currentWindow.innerX, 101);
  // The frame takes one pixel on each side, so the width falls from 200 to 198. The title bar
  // takes another cellHeight - 1 = 8 rows, which puts innerY at 59 and leaves a height of 140.
  EXPECT_EQ(Screen().currentWindow.innerY, 51 + Screen().cellHeight - 1);
  EXPECT_EQ(Screen().currentWindow.innerWidth, 198);
  EXPECT_EQ(Screen().currentWindow.innerHeight, 148 - (Screen().cellHeight - 1));
  EXPECT_TRUE(Inked(100, 50, 300, 50));    // the frame's top edge
  EXPECT_TRUE(Inked(101, 51, 299, 58));    // the title bar
  // Level 2 removes the title bar but keeps the window marked as framed; level 3 drops the frame
  // too and restores the full width.
  ClearWindow(2);
  EXPECT_FALSE(Screen().currentWindow.titleBar);
  EXPECT_TRUE(Screen().currentWindow.framed);
  EXPECT_EQ(Screen().currentWindow.innerY, 50);
  ClearWindow(3);
  EXPECT_FALSE(Screen().currentWindow.framed);
  EXPECT_EQ(Screen().currentWindow.innerX, 100);
  EXPECT_EQ(Screen().currentWindow.innerWidth, 200);
  EXPECT_FALSE(Inked(100, 50, 300, 200));
}

TEST_F(Windows, AnEmptyTitleGivesTheBarsRowsBack) {
  DefineWindow(2, 100, 300, 50, 200);
  SetWindowTitle(2, "GRAF");
  SelectWindow(2, true);
  FrameWindow();
  const int innerY = Screen().currentWindow.innerY;
  // The title is emptied in the working copy only, which is what DrawTitleBar goes by. innerY then
  // moves back from 59 to 51.
  Screen().currentWindow.title.clear();
  DrawTitleBar(false);
  EXPECT_FALSE(Screen().currentWindow.titleBar);
  EXPECT_EQ(Screen().currentWindow.innerY, innerY - (Screen().cellHeight - 1));
  EXPECT_FALSE(Inked(102, 52, 298, 58));
}

TEST_F(Windows, TextStandsInCellsAndWrapsAtBreakCharacters) {
  DefineWindow(1, 0, 10 * 8, 0, 100);  // 10 cells and one pixel
  SelectWindow(1, false);
  // Columns count from 0 and rows from 1, so this cell covers x 0 to 7 and y 0 to 8.
  WriteAt(0, 1, "A", false, false);
  EXPECT_TRUE(Inked(0, 0, 7, 8));
  EXPECT_FALSE(Inked(8, 0, 30, 20));
  ClearWindow(3);
  // Column 1: nine characters fit; "aaaa bbbb " breaks after the blank.
  WriteAt(1, 2, "aaaa bbbb cccc", true, false);
  EXPECT_TRUE(Inked(8, 9, 8 * 9 - 1, 17));     // row 2: "aaaa bbbb"
  EXPECT_TRUE(Inked(8, 18, 8 * 5 - 1, 26));    // row 3: "cccc" at the same column
  EXPECT_FALSE(Inked(0, 18, 7, 26));
  EXPECT_FALSE(Inked(8 * 5 + 1, 18, 80, 26));
}

TEST_F(Windows, APopupGivesBackTheScreenAndTheWindowUnderIt) {
  SelectWindow(1, true);
  WriteAt(2, 3, "Tekst under pop-up", false, false);
  const std::vector<std::uint8_t> before = bgi::Screen().pixels;
  DefineWindow(4, 40, 300, 10, 120);
  SetWindowTitle(4, "HJ\x92LP");
  const std::string lines[] = {"Linje 1", "Linje 2"};
  ShowPopup(4, 20, 2, lines);
  // Showing a popup does not leave it selected: window 1 is current again while the popup is still
  // on the screen.
  EXPECT_EQ(CurrentWindowNumber(), 1);
  EXPECT_NE(bgi::Screen().pixels, before);
  ClosePopup(4);
  EXPECT_EQ(bgi::Screen().pixels, before);
  EXPECT_EQ(CurrentWindowNumber(), 1);
}

TEST_F(Windows, AnAreaBeyondOneImageIsKeptInBandsAndNeverOverrun) {
  // Half of a 640 x 480 screen in 16 colours is more than one image holds.
  DefineWindow(1, 0, 320, 0, 430);
  SelectWindow(1, false);
  // A size of 0 means the area does not fit in one image. Were it to fit, the test would no longer
  // reach the banded path, so it stops here.
  ASSERT_EQ(bgi::ImageSize(0, 0, 320, 430), 0u);
  // The slanted lines run from top to bottom, so a band that is lost or put back at the wrong
  // height changes the picture.
  for (int i = 0; i < 40; ++i) DrawLine(i * 8, 0, 320 - i * 8, 430);
  const std::vector<std::uint8_t> drawn = bgi::Screen().pixels;
  bool ok = false;
  SaveWindowArea(1, ok);
  ASSERT_TRUE(ok);
  ClearWindow(3);
  ASSERT_NE(bgi::Screen().pixels, drawn);
  RestoreWindowArea(1);
  EXPECT_EQ(bgi::Screen().pixels, drawn);
  // A working copy larger than the area reserved for the window is refused.
  Screen().currentWindow.outerHeight = 479;
  SaveWindowArea(1, ok);
  EXPECT_FALSE(ok);
}

TEST_F(Windows, TextSizesAboveTenActAsTenAndZeroResets) {
  SetTextSize(12, 1);
  bgi::TextSettingsType settings;
  bgi::GetTextSettings(settings);
  EXPECT_EQ(settings.charSize, 10);
  EXPECT_EQ(settings.horiz, 1);
  // Size 0 also resets the justification: the 1 passed with it is ignored and the text returns to
  // left and bottom.
  SetTextSize(0, 1);
  bgi::GetTextSettings(settings);
  EXPECT_EQ(settings.charSize, 1);
  EXPECT_EQ(settings.horiz, bgi::LeftText);
  EXPECT_EQ(settings.vert, bgi::BottomText);
  EXPECT_EQ(RepeatChar(3, '*'), "***");
  EXPECT_EQ(Blanks(-2), "");
}

}  // namespace
}  // namespace vimra::screen
