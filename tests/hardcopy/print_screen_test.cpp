/*
 * Compares whole prints, byte for byte, with strings the tests build themselves. For the
 * dot-matrix kinds a BandCase describes the layout, builds the print of a blank screen and tells
 * where a dot column is sent; the tests draw a few pixels and change just those bytes. The page
 * printers get their expected rows built directly, one for each screen column. The last group
 * drives printing through the keyboard, and its fixture must reset the exit chain, the waiting
 * keys and the print routine, which are global and would leak from one test to the next.
 */
#include "hardcopy/print_screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/bios.h"
#include "graphics/display/display.h"
#include "screen/keyboard.h"
#include "screen/line_input.h"
#include "screen/screen_state.h"
#include "screen/windows.h"
#include "settings/settings_file.h"
#include "tests/hardcopy/hardcopy_fixture.h"

namespace vimra::hardcopy::testing {
namespace {

const std::string CrLf = "\r\n";
// Follows the closing codes of the dot-matrix kinds and is all that kind 0 sends; the PostScript
// and LaserJet prints end without it.
const std::string PageEnd = Bytes({0x0D, 0x0A, 0x0C});

TEST(AspectValue, IsFourTimesWidthOverHeightRounded) {
  struct Case {
    int width, height, aspect;
  };
  // 640 x 200 is the case that tells rounding from cutting off: 4 * 640 / 200 is 12.8 and must
  // give 13, while the other quotients round down.
  for (const Case& c : {Case{640, 200, 13}, Case{640, 350, 7}, Case{640, 480, 5}, Case{720, 348, 8},
                        Case{640, 400, 6}, Case{640, 250, 10}, Case{320, 200, 6}, Case{1024, 768, 5}})
    EXPECT_EQ(AspectValue(c.width, c.height), c.aspect) << c.width << " x " << c.height;
}

// --- the dot-matrix printers -------------------------------------------------------------

// How a dot-matrix print of a blank screen is laid out.
struct BandCase {
  const char* what;
  // The value stored as printerKind. It decides the codes, the pin order and whether the bands are
  // rows or columns of the screen.
  int kind;
  ScreenMode screen;
  std::string start;       // up to the first pass
  std::string passHeader;  // at the start of every pass
  // The screen's width when the bands are rows, its height when the picture is printed sideways.
  int columns;             // dot columns of a pass
  int repeat;              // how often each is sent
  std::string lineEnd;
  // Screen lines divided by the lines of a band, rounded up: 350 rows in bands of 8 need 44
  // passes, the last with 6 rows.
  int passes;
  std::string end;  // before the page end

  // Holds only while no data byte is doubled; the kinds that send a 3 twice get longer passes.
  std::size_t PassSize() const {
    return passHeader.size() + static_cast<std::size_t>(columns * repeat) + lineEnd.size();
  }
  std::string Blank() const {
    std::string out = start;
    for (int p = 0; p < passes; ++p) out += passHeader + Zeros(static_cast<std::size_t>(columns * repeat)) + lineEnd;
    return out + end + PageEnd;
  }
  // Where dot column `along` of pass `pass` is sent first.
  std::size_t At(int pass, int along) const {
    // For Kind1Vga a pass is 5 + 640 + 2 = 647 bytes, so column 10 of pass 1 is at 3 + 647 + 5 +
    // 10 = 665. The repeats of a column follow directly after its first byte.
    return start.size() + static_cast<std::size_t>(pass) * PassSize() + passHeader.size() +
           static_cast<std::size_t>(along * repeat);
  }
};

const std::string EpsonStart = Bytes({0x1B, 0x33, 0x18});
const std::string EpsonEnd = Bytes({0x1B, 0x32});
const std::string EscSStart = Bytes({0x1B, 0x63, 0x31, 0x1B, 0x3D, 0x30, 0x1B, 0x54, 0x31, 0x36});
const std::string EscSEnd = Bytes({0x1B, 0x63, 0x31});
const std::string FramedStart = Bytes({0x18, 0x1B, 0x2D, 0x0D, 0x0A, 0x0D, 0x0A, 0x0D, 0x0A, 0x0D, 0x0A});
// Begins with the byte 3, which is why a 3 among the dots has to be sent differently by the kinds
// that use this.
const std::string FramedLineEnd = Bytes({0x03, 0x0E});
const std::string FramedEnd = Bytes({0x03, 0x02, 0x18});

// The digits count the 30 zero bytes together with the dots: 640 columns sent twice are 1280
// bytes, and with the 30 that makes 1310.
std::string EscS(const char* fourDigits) { return Bytes({0x1B, 0x53}) + fourDigits + Zeros(30); }

// The last two header bytes are the number of data bytes, low byte first: 0x80 + 2 * 256 = 640.
const BandCase Kind1Vga{"kind 1, A 5",  1, Vga480, EpsonStart, Bytes({0x1B, 0x2A, 0x34, 0x80, 0x02}), 640, 1, CrLf, 60,
                        EpsonEnd};
const BandCase Kind1Ega{"kind 1, A 7", 1, Ega350, EpsonStart, Bytes({0x1B, 0x2A, 0x36, 0x80, 0x02}), 640, 1, CrLf, 44,
                        EpsonEnd};
// Sideways, a pass runs along the 480 rows (0xE0 + 256) and the 640 columns make 80 bands of 8.
const BandCase Kind2Vga{"kind 2, A 5", 2, Vga480, EpsonStart, Bytes({0x1B, 0x2A, 0x34, 0xE0, 0x01}), 480, 1, CrLf, 80,
                        EpsonEnd};
// The RC screen (A 10) prints as the nearest listed shape, A 9.
const BandCase Kind2Rc{"kind 2, RC screen as A 9", 2, Rc250, EpsonStart, Bytes({0x1B, 0x2A, 0x33, 0xE2, 0x04}), 250, 5,
                       CrLf, 80, EpsonEnd};
const BandCase Kind5Vga{"kind 5, A 5", 5, Vga480, EscSStart + Bytes({0x1B, 0x51}), EscS("1310"), 640, 2, CrLf, 60,
                        EscSEnd};
// Sideways again: 480 dots and the 30 zero bytes give the 510 of the header.
const BandCase Kind6Vga{"kind 6, A 5", 6, Vga480, EscSStart + Bytes({0x1B, 0x4E}), EscS("0510"), 480, 1, CrLf, 80,
                        EscSEnd};
// The codes that Kind1Vga repeats for each pass are sent once here, at the end of the start
// string. The pass header is therefore empty and no byte count is sent.
const BandCase Kind7Vga{"kind 7, A 5", 7, Vga480, FramedStart + Bytes({0x1B, 0x50, 0x1C, 0x03}), "", 640, 1,
                        FramedLineEnd, 60, FramedEnd};
// 250 rows give 31 full bands and one of 2 rows, so 32 passes.
const BandCase Kind7Rc{"kind 7, RC screen as A 9", 7, Rc250, FramedStart + Bytes({0x1B, 0x52, 0x1C, 0x03}), "", 640, 3,
                       FramedLineEnd, 32, FramedEnd};
// Kind 8 prints 7 dot lines a pass.
const BandCase Kind8Vga{"kind 8, A 5", 8, Vga480, FramedStart + Bytes({0x1B, 0x50, 0x1C, 0x03}), "", 640, 1,
                        FramedLineEnd, 69, FramedEnd};
const BandCase Kind9Vga200{"kind 9, A 13", 9, Vga200, FramedStart + Bytes({0x1B, 0x50, 0x1C, 0x03}), "", 640, 2,
                           FramedLineEnd, 25, FramedEnd};

class DotMatrix : public HardcopyTest {};

TEST_F(DotMatrix, ABlankScreenIsEveryPassWithNoDotsInTheDensityOfItsShape) {
  // The named cases are used again by the tests below. In the others the count in the header must
  // agree with columns * repeat, for example 0x0578 = 1400 = 200 * 7.
  const std::vector<BandCase> cases = {
      Kind1Vga,
      Kind1Ega,
      {"kind 1, A 13", 1, Vga200, EpsonStart, Bytes({0x1B, 0x2A, 0x31, 0x80, 0x02}), 640, 1, CrLf, 25, EpsonEnd},
      {"kind 1, A 8", 1, Herc348, EpsonStart, Bytes({0x1B, 0x2A, 0x36, 0xD0, 0x02}), 720, 1, CrLf, 44, EpsonEnd},
      {"kind 1, A 6", 1, Att400, EpsonStart, Bytes({0x1B, 0x2A, 0x34, 0x80, 0x02}), 640, 1, CrLf, 50, EpsonEnd},
      Kind2Vga,
      {"kind 2, A 13", 2, Vga200, EpsonStart, Bytes({0x1B, 0x2A, 0x33, 0x78, 0x05}), 200, 7, CrLf, 80, EpsonEnd},
      {"kind 2, A 6", 2, Att400, EpsonStart, Bytes({0x1B, 0x2A, 0x30, 0x90, 0x01}), 400, 1, CrLf, 80, EpsonEnd},
      Kind2Rc,
      {"kind 3, A 5", 3, Vga480, EpsonStart, Bytes({0x1B, 0x5A, 0x80, 0x07}), 640, 3, CrLf, 60, EpsonEnd},
      {"kind 3, A 7", 3, Ega350, EpsonStart, Bytes({0x1B, 0x5A, 0x80, 0x07}), 640, 3, CrLf, 44, EpsonEnd},
      {"kind 3, A 8", 3, Herc348, EpsonStart, Bytes({0x1B, 0x4C, 0xD0, 0x02}), 720, 1, CrLf, 44, EpsonEnd},
      {"kind 4, A 5", 4, Vga480, EpsonStart, Bytes({0x1B, 0x5A, 0xA0, 0x05}), 480, 3, CrLf, 80, EpsonEnd},
      {"kind 4, A 7", 4, Ega350, EpsonStart, Bytes({0x1B, 0x4B, 0x5E, 0x01}), 350, 1, CrLf, 80, EpsonEnd},
      {"kind 4, A 13", 4, Vga200, EpsonStart, Bytes({0x1B, 0x5A, 0x78, 0x05}), 200, 7, CrLf, 80, EpsonEnd},
      {"kind 4, RC screen as A 9", 4, Rc250, EpsonStart, Bytes({0x1B, 0x5A, 0xE2, 0x04}), 250, 5, CrLf, 80, EpsonEnd},
      Kind5Vga,
      {"kind 5, A 13", 5, Vga200, EscSStart + Bytes({0x1B, 0x50}), EscS("0670"), 640, 1, CrLf, 25, EscSEnd},
      {"kind 5, A 6", 5, Att400, EscSStart + Bytes({0x1B, 0x4E}), EscS("0670"), 640, 1, CrLf, 50, EscSEnd},
      {"kind 5, A 7", 5, Ega350, EscSStart + Bytes({0x1B, 0x45}), EscS("0670"), 640, 1, CrLf, 44, EscSEnd},
      Kind6Vga,
      {"kind 6, A 8", 6, Herc348, EscSStart + Bytes({0x1B, 0x50}), EscS("1074"), 348, 3, CrLf, 90, EscSEnd},
      {"kind 6, A 13", 6, Vga200, EscSStart + Bytes({0x1B, 0x51}), EscS("0830"), 200, 4, CrLf, 80, EscSEnd},
      {"kind 6, RC screen as A 9", 6, Rc250, EscSStart + Bytes({0x1B, 0x45}), EscS("0530"), 250, 2, CrLf, 80,
       EscSEnd},
      Kind7Vga,
      Kind7Rc,
      Kind8Vga,
      {"kind 8, A 7", 8, Ega350, FramedStart + Bytes({0x1B, 0x50, 0x1E, 0x03}), "", 640, 1, FramedLineEnd, 50,
       FramedEnd},
      Kind9Vga200,
      {"kind 9, A 8", 9, Herc348, FramedStart + Bytes({0x1B, 0x50, 0x1E, 0x03}), "", 720, 1, FramedLineEnd, 44,
       FramedEnd},
  };
  for (const BandCase& c : cases) {
    Open(c.screen);
    // A comparison inside EXPECT_TRUE keeps a failure short; EXPECT_EQ would write out both
    // prints, some 38000 bytes each for Kind1Vga.
    EXPECT_TRUE(Print(c.kind) == c.Blank()) << c.what << " on " << c.screen.name;
  }
}

// A dot expected in the print: dot column `along` of pass `pass`.
struct Mark {
  // The LaserJet test uses the same three numbers as raster row, byte in the row and value.
  int pass, along, value;
};
struct DotCase {
  const char* what;
  BandCase layout;
  std::vector<std::pair<int, int>> pixels;
  std::vector<Mark> marks;
};

TEST_F(DotMatrix, EachInkPixelIsOneDotOfItsPassByThePrintersPinOrder) {
  const std::vector<DotCase> cases = {
      {"upright: bands of rows from the top, the top pin high", Kind1Vga, {{10, 9}}, {{1, 10, 64}}},
      {"the rows of a band in one byte", Kind1Vga, {{10, 8}, {10, 15}}, {{1, 10, 129}}},
      {"the last band holds the rows left", Kind1Ega, {{0, 349}}, {{43, 0, 4}}},
      {"a byte of 3 is only data to kind 1", Kind1Vga, {{5, 6}, {5, 7}}, {{0, 5, 3}}},
      {"sideways: bands of columns from the right, the top pin low", Kind2Vga, {{10, 9}}, {{78, 9, 4}}},
      {"sideways: the right edge first, row 0 at the start", Kind2Vga, {{639, 0}, {632, 479}},
       {{0, 0, 128}, {0, 479, 1}}},
      {"sideways: each column sent as often as the shape needs", Kind2Rc, {{639, 249}}, {{0, 249, 128}}},
      {"ESC S upright, the top pin low", Kind5Vga, {{10, 9}}, {{1, 10, 2}}},
      {"ESC S sideways, the top pin high", Kind6Vga, {{10, 9}}, {{78, 9, 32}}},
      {"bands of 7 rows", Kind8Vga, {{10, 9}, {639, 479}}, {{1, 10, 4}, {68, 639, 8}}},
  };
  for (const DotCase& c : cases) {
    Open(c.layout.screen);
    for (const auto& [x, y] : c.pixels) bgi::PutPixel(x, y, 1);
    std::string expected = c.layout.Blank();
    // The bytes of a mark are replaced by equally many, so the positions of later marks stay
    // right. This works only because no case has a 3 for a kind that doubles it.
    for (const Mark& m : c.marks)
      expected.replace(c.layout.At(m.pass, m.along), static_cast<std::size_t>(c.layout.repeat),
                       static_cast<std::size_t>(c.layout.repeat), static_cast<char>(m.value));
    const std::string printed = Print(c.layout.kind);
    // The length is checked first, so a lost or extra byte is told apart from a wrong dot.
    ASSERT_EQ(printed.size(), expected.size()) << c.what;
    EXPECT_TRUE(printed == expected) << c.what;
  }
}

TEST_F(DotMatrix, ABandByteOfThreeIsSentTwiceAsOftenByTheEtxPrinters) {
  for (const BandCase& c : {Kind7Vga, Kind8Vga, Kind9Vga200, Kind7Rc}) {
    // Column 5 becomes 1 + 2 = 3 and column 6 becomes 1, which shows that only the 3 is doubled.
    Open(c.screen);
    bgi::PutPixel(5, 0, 1);
    bgi::PutPixel(5, 1, 1);  // 1 + 2: the escape value
    bgi::PutPixel(6, 0, 1);
    const auto r = static_cast<std::size_t>(c.repeat);
    // Five empty columns, the 3 twice for each repeat, the 1 once for each repeat, then the
    // remaining columns - 7. The pass grows by r bytes, and the later ones move along unchanged.
    const std::string firstPass = Zeros(5 * r) + std::string(2 * r, '\x03') + std::string(r, '\x01') +
                                  Zeros((static_cast<std::size_t>(c.columns) - 7) * r) + FramedLineEnd;
    std::string expected = c.Blank();
    // The first pass starts right after the start string, as these kinds have no pass header.
    expected.replace(c.start.size(), c.PassSize(), firstPass);
    EXPECT_TRUE(Print(c.kind) == expected) << c.what << " on " << c.screen.name;
  }
}

TEST_F(DotMatrix, InkIsEveryColourButTheBackgroundOfTheSettings) {
  Open(Vga480);
  settings::BackgroundColour() = 1;
  // The whole screen is painted in the background colour, so the only dots left are the two
  // pixels. One of them has colour 0, which must print like colour 15.
  Box(0, 0, 639, 479, 1);
  bgi::PutPixel(10, 9, 0);
  bgi::PutPixel(20, 9, 15);
  std::string expected = Kind1Vga.Blank();
  expected[Kind1Vga.At(1, 10)] = 64;
  expected[Kind1Vga.At(1, 20)] = 64;
  EXPECT_TRUE(Print(1) == expected);
}

// --- the page printers -------------------------------------------------------------------

class PagePrinters : public HardcopyTest {};

// Width and height change places because the picture is turned: an image row has one sample for
// each screen row, and there are as many image rows as screen columns. A sample of 1 is white, so
// an empty row is all F.
std::string PostScript(int width, int height, const std::vector<std::string>& rows) {
  const std::string w = std::to_string(width), h = std::to_string(height);
  std::string out = "%!\r\n20 20 translate\r\n432 648 scale\r\n" + h + " " + w + " 1 [" + h + " 0 0 -" + w + " 0 " +
                    w + "] {<";
  for (const std::string& row : rows) out += row + " ";
  return out + ">} image\r\nshowpage\r\n\x04";
}

TEST_F(PagePrinters, PostScriptIsOneHexRowPerScreenColumnFromTheRight) {
  Open(Ega350);
  bgi::PutPixel(639, 0, 1);
  bgi::PutPixel(0, 349, 1);
  // 350 samples at 4 a digit need 88 digits, with the last digit half used.
  std::vector<std::string> rows(640, std::string(88, 'F'));
  rows[0][0] = '7';    // row 0 of the rightmost column: the first sample black
  rows[639][87] = 'B';  // row 349 is the second sample of the last digit, the rest white
  const std::string printed = Print(10);
  // The first 100 characters are compared on their own so that a wrong header shows readably; the
  // whole print is then only true or false.
  EXPECT_EQ(printed.substr(0, 100), PostScript(640, 350, rows).substr(0, 100));
  EXPECT_TRUE(printed == PostScript(640, 350, rows));
}

TEST_F(PagePrinters, APostScriptRowEndsOnAWholeByte) {
  // 250 samples are 63 digits; PostScript starts each row on a new byte.
  Open(Rc250);
  bgi::PutPixel(0, 249, 1);
  std::vector<std::string> rows(640, std::string(64, 'F'));
  // Row 249 is sample 1 of digit 62, and 1011 is B. Digit 63 is padding and stays F.
  rows[639][62] = 'B';
  EXPECT_TRUE(Print(10) == PostScript(640, 250, rows));
}

TEST_F(PagePrinters, TheLaserJetGetsOneRasterRowPerScreenColumnFromTheRight) {
  struct Case {
    ScreenMode screen;
    std::vector<std::pair<int, int>> pixels;
    int bytesPerRow;
    // Expected bytes other than 0: raster row, byte, value.
    std::vector<Mark> marks;
  };
  // Ink is a 1 here, the opposite of PostScript, and the leftmost sample is the high bit. Pixel
  // 320,100 is raster row 639 - 320 = 319, byte 100 / 8 = 12, bit 0x80 >> 4 = 0x08. With doubled
  // dots, row 199 becomes samples 398 and 399, the two low bits of byte 49.
  const std::vector<Case> cases = {
      {Vga480, {{639, 0}, {0, 479}}, 60, {{0, 0, 0x80}, {639, 59, 0x01}}},
      {Ega350, {{320, 100}}, 44, {{319, 12, 0x08}}},
      // A 13: every dot twice as wide.
      {Vga200, {{639, 0}, {0, 199}}, 50, {{0, 0, 0xC0}, {639, 49, 0x03}}},
      {Rc250, {{0, 249}}, 32, {{639, 31, 0x40}}},
  };
  for (const Case& c : cases) {
    Open(c.screen);
    for (const auto& [x, y] : c.pixels) bgi::PutPixel(x, y, 1);
    std::vector<std::string> rows(static_cast<std::size_t>(c.screen.width),
                                  Zeros(static_cast<std::size_t>(c.bytesPerRow)));
    for (const Mark& m : c.marks) rows[static_cast<std::size_t>(m.pass)][static_cast<std::size_t>(m.along)] =
        static_cast<char>(m.value);
    // The escape stands in a literal of its own, since in "\x1bE" the E would be read as another
    // hex digit.
    std::string expected = "\x1b" "E" "\x1b" "*p10x10Y" "\x1b" "*t75R" "\x1b" "*r1A";
    // Each row is announced with its byte count, so its raw bytes can have any value.
    for (const std::string& row : rows) expected += "\x1b" "*b" + std::to_string(c.bytesPerRow) + "W" + row;
    expected += "\x1b" "*rB" "\x1b" "E";
    EXPECT_TRUE(Print(11) == expected) << c.screen.name;
  }
}

// --- every print -------------------------------------------------------------------------

class Printing : public HardcopyTest {};

TEST_F(Printing, NoPrinterStillEndsThePage) {
  Open(Vga480);
  Box(0, 0, 100, 100);
  EXPECT_EQ(Print(0), PageEnd);
}

TEST_F(Printing, LeavesTheScreenAndTheViewportAsTheyWere) {
  Open(Vga480);
  Box(50, 60, 400, 300, 4);
  // Set after the drawing, so the box keeps its screen coordinates. The corner away from 0,0 would
  // shift or cut a print that forgot about the viewport.
  bgi::SetViewPort(100, 50, 300, 200, false);
  const std::vector<std::uint8_t> before = bgi::Screen().pixels;
  // One kind that prints bands sideways and the two page printers. The ASSERT makes sure that
  // something was really printed before the state is compared.
  for (const int kind : {2, 10, 11}) {
    ASSERT_FALSE(Print(kind).empty());
    bgi::ViewPortType viewport;
    bgi::GetViewSettings(viewport);
    EXPECT_EQ(viewport.x1, 100);
    EXPECT_EQ(viewport.y1, 50);
    EXPECT_EQ(viewport.x2, 300);
    EXPECT_EQ(viewport.y2, 200);
    EXPECT_FALSE(viewport.clip);
    EXPECT_TRUE(bgi::Screen().pixels == before);
  }
}

TEST_F(Printing, NothingIsPrintedWithoutAGraphicsScreen) {
  bgi::CloseGraph();
  settings::Settings().printerKind = 1;
  PrintScreen();
  EXPECT_FALSE(std::filesystem::exists(PrintFile));
}

// --- the keys ----------------------------------------------------------------------------

void NoExit() {}

class PrintKeys : public HardcopyTest {
 protected:
  void SetUp() override {
    HardcopyTest::SetUp();
    // Sends what the keys print to the file that the tests look for.
    setenv("VIMRA_PRINTER", PrintFile, 1);
    // NoExit marks the end of the chain: a test can see whether a handler was put before it and
    // whether it came back.
    platform::ExitProc = NoExit;
    screen::PrintScreenRoutine = nullptr;
    platform::ClearBiosKeys();
    screen::Screen().pendingScanCode = 0;
  }
  void TearDown() override {
    // The chain runs first, so that a handler left by the test is taken out while the display and
    // the printer setting still exist.
    RunExitChain();
    platform::display::StopDisplay();
    platform::ClearBiosKeys();
    unsetenv("VIMRA_PRINTER");
    screen::PrintScreenRoutine = nullptr;
    platform::ExitProc = nullptr;
    HardcopyTest::TearDown();
  }
  // As Halt does, but without ending the test.
  static void RunExitChain() {
    while (platform::ExitProc && platform::ExitProc != NoExit) {
      const platform::ExitHandler handler = platform::ExitProc;
      // Cleared before the call, so a handler has to put back the one before it. If it doesn't,
      // the loop ends instead of calling it again.
      platform::ExitProc = nullptr;
      handler();
    }
  }
  // The display's Print Screen key, then a key to read.
  static bool PrintScreenKeyPrints() {
    // An older print is deleted, so the answer is about this key press alone.
    std::filesystem::remove(PrintFile);
    EXPECT_TRUE(platform::display::StartDisplay(platform::display::DisplayKind::Headless));
    EXPECT_TRUE(platform::display::LoadKeyScript("<PrintScreen> <Enter>"));
    // Print Screen is dealt with on the way and not handed over as a key: the first key read is
    // already the Enter, and by then the print must be there.
    EXPECT_EQ(platform::BiosReadKey().character, 13);
    return std::filesystem::exists(PrintFile);
  }
};

TEST_F(PrintKeys, OnAPcWithAPrinterThePrintScreenKeyPrintsUntilTheExitChainRuns) {
  Open(Vga480);
  settings::Settings().printerKind = 1;
  InstallPrintScreenKey();
  ASSERT_TRUE(PrintScreenKeyPrints());
  std::string bytes;
  platform::ReadFileBytes(PrintFile, bytes);
  EXPECT_TRUE(bytes == Kind1Vga.Blank());
  RunExitChain();
  EXPECT_EQ(platform::ExitProc, NoExit);  // the chain goes on where it was
  EXPECT_FALSE(PrintScreenKeyPrints());
}

TEST_F(PrintKeys, OnAPcWithoutAPrinterTheKeyDoesNothing) {
  Open(Vga480);
  settings::Settings().printerKind = 0;
  InstallPrintScreenKey();
  EXPECT_FALSE(PrintScreenKeyPrints());
  // Nothing was put into the exit chain, as there is nothing to undo.
  EXPECT_EQ(platform::ExitProc, NoExit);
}

TEST_F(PrintKeys, OnAnRcMachineCtrlPPrintsAndThePrintScreenKeyDoesNot) {
  Open(Rc250);
  settings::Settings().printerKind = 1;
  InstallPrintScreenKey();
  EXPECT_FALSE(PrintScreenKeyPrints());
  // From here the keys come from the ones pushed below, not from the script.
  platform::display::StopDisplay();

  screen::DefineWindow(1, 0, 639, 0, 249);
  screen::SetWindowColours(1, 1, 0);
  screen::SelectWindow(1, false);
  platform::PushBiosKey(platform::BiosKey{16, 25});  // Ctrl-P
  platform::PushBiosKey(platform::BiosKey{13, 28});
  screen::LineField field{.text = "x", .cursor = 1, .maxLength = 10, .width = 10};
  // Makes the Enter pushed after Ctrl-P end the editing.
  field.exitCharacters.set(13);
  screen::EditLine(field);
  std::string bytes;
  ASSERT_TRUE(platform::ReadFileBytes(PrintFile, bytes));
  // Only the start is compared, because the field drawn on the screen is part of this print.
  EXPECT_EQ(bytes.substr(0, 3), EpsonStart);
  // Ctrl-P is used up by the print and doesn't end in the text.
  EXPECT_EQ(field.text, "x");
}

}  // namespace
}  // namespace vimra::hardcopy::testing
