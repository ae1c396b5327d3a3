/*
 * Drives a BGI-style drawing library through its public calls and checks what lands in the
 * framebuffer, as text pictures, boxes around the lit pixels or raw pixel copies. The fixture
 * opens a 640 x 480, 16-colour VGA screen before each of its tests and undoes the settings that
 * outlive a session. GetPixel counts from the viewport's corner while the framebuffer itself does
 * not, so tests put the viewport back to the whole screen before they read a picture in screen
 * coordinates. GraphResult hands out the pending error and resets it, so each check has to follow
 * the call it is about. The last tests write PNG files into the working directory and read them
 * back.
 */
#include "graphics/bgi/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/png.h"

namespace vimra::platform::bgi {
namespace {

namespace fs = std::filesystem;

// Code 219 of code page 437 lights every dot of its cell, so the ink it leaves is the text cell
// itself.
constexpr char FullBlock = '\xDB';

// A region of the screen as text, one line per row: '.' for colour 0, else
// the colour as a hex digit.
std::string Picture(int x1, int y1, int x2, int y2) {
  std::string out;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      // The coordinates are relative to the current viewport. A pixel off the screen reads as 0
      // and comes out as a dot.
      const int c = GetPixel(x, y);
      // The mask keeps the index inside the 16 digits in 256-colour modes. Colour 16 then prints
      // as '0', which still differs from the dot of colour 0.
      out += c == 0 ? '.' : "0123456789ABCDEF"[c & 15];
    }
    out += '\n';
  }
  return out;
}

// Ends each row with a line feed exactly as Picture does, so the two compare as plain strings:
// Rows({".3."}) is ".3.\n".
std::string Rows(std::initializer_list<const char*> rows) {
  std::string out;
  for (const char* r : rows) out += std::string(r) + '\n';
  return out;
}

// The picture of an 8 x 8 glyph drawn in colour 15 at size 1.
std::string GlyphPicture(const std::uint8_t* rows) {
  std::string out;
  for (int r = 0; r < 8; ++r) {
    // The highest bit is the leftmost dot: 0xC0 gives "FF......".
    for (int c = 0; c < 8; ++c) out += (rows[r] & (0x80 >> c)) ? 'F' : '.';
    out += '\n';
  }
  return out;
}

// Corners are inclusive. A new box is inside out, with huge lows and highs of -1, so the first lit
// pixel sets all four edges through min and max, and a box that met no pixel still has x2 at -1.
struct Box {
  int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
  bool empty() const { return x2 < 0; }
  bool operator==(const Box&) const = default;
};

// The smallest box around every lit pixel of the screen.
Box Ink() {
  Box b;
  const Framebuffer& s = Screen();
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      // Reads the rows straight from the framebuffer, so the box is in screen coordinates whatever
      // the viewport is, and ink that leaked out of the viewport is found too. Only colour index 0
      // counts as unlit; a background of another colour is ink.
      if (s.pixels[static_cast<std::size_t>(y * s.width + x)] == 0) continue;
      b.x1 = std::min(b.x1, x);
      b.y1 = std::min(b.y1, y);
      b.x2 = std::max(b.x2, x);
      b.y2 = std::max(b.y2, y);
    }
  }
  return b;
}

// Returns a copy, so a picture taken now can be compared with one drawn over it later.
std::vector<std::uint8_t> Pixels() { return Screen().pixels; }

// Takes the mode by value because InitGraph writes to its arguments: it puts an error code into
// the driver when it fails. A failed assertion here leaves only Open itself, but when it happens
// during SetUp the framework skips the test body.
void Open(int driver, int mode) {
  InitGraph(driver, mode, "");
  ASSERT_EQ(GraphResult(), grOk) << driver << "/" << mode;
}

// User drivers, environment variables and the upper character table belong to the process and not
// to one graphics session, so they are reset both before and after each test. A test that stops at
// a failed assertion thus leaves nothing to the next one.
class Graphics : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetUserDrivers();
    unsetenv("VIMRA_FONT_8X8");
    unsetenv("VIMRA_FONT_STROKED");
    SetUpperCharacterTable(nullptr);
    // Opening comes last because InitGraph loads the font that VIMRA_FONT_8X8 names; a path left
    // in the variable would make it fail or give other glyphs.
    Open(VGA, 2);
  }
  void TearDown() override {
    CloseGraph();
    ResetUserDrivers();
    unsetenv("VIMRA_FONT_8X8");
    unsetenv("VIMRA_FONT_STROKED");
    // Tests install tables that are local variables, and the library holds on to the address, so
    // it has to be dropped once the test body has ended.
    SetUpperCharacterTable(nullptr);
  }
  // ClearViewPort fills just the viewport, so that is widened to the whole screen first and stays
  // so afterwards. The fill uses the current background colour, and colours, line style and text
  // style are left as they were.
  void Clear() {
    SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
    ClearViewPort();
  }
};

// --- drivers, modes, start and end ----------------------------------------------

int DetectsRc() { return 0; }
// A detection routine answers with the mode to start in, or with an error code when it finds no
// hardware.
int DetectsNothing() { return grError; }

TEST_F(Graphics, EveryModeHasItsSizeColoursAndAspect) {
  struct Case {
    int driver, mode, width, height, maxColour;
  };
  // Mode numbers are not consecutive for every driver: 4 is the 640 x 200 mode of CGA, MCGA and
  // ATT400, and EGAMono is opened with 3. The colour limit can also change within one driver, as
  // EGA64 has 15 in mode 0 and 3 in mode 1.
  const Case cases[] = {
      {CGA, 0, 320, 200, 3},        {CGA, 3, 320, 200, 3},      {CGA, 4, 640, 200, 1},     {MCGA, 2, 320, 200, 3},
      {MCGA, 4, 640, 200, 1},       {MCGA, 5, 640, 480, 1},     {EGA, 0, 640, 200, 15},    {EGA, 1, 640, 350, 15},
      {EGA64, 0, 640, 200, 15},     {EGA64, 1, 640, 350, 3},    {EGAMono, 3, 640, 350, 1}, {IBM8514, 0, 640, 480, 255},
      {IBM8514, 1, 1024, 768, 255}, {HercMono, 0, 720, 348, 1}, {ATT400, 1, 320, 200, 3},  {ATT400, 4, 640, 200, 1},
      {ATT400, 5, 640, 400, 1},     {VGA, 0, 640, 200, 15},     {VGA, 1, 640, 350, 15},    {VGA, 2, 640, 480, 15},
      {PC3270, 0, 720, 350, 1},
  };
  // The aspect is the width of a pixel over its height. A 320 x 200 mode stretched over a 4:3
  // screen needs 4/3 * 200/320, about 0.83, so its pixels are narrower than they are high.
  EXPECT_EQ(Screen().pixelAspect, 1.0);  // VGA's 640 x 480: square pixels
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.driver << "/" << c.mode);
    Open(c.driver, c.mode);
    EXPECT_EQ(GetMaxX(), c.width - 1);
    EXPECT_EQ(GetMaxY(), c.height - 1);
    EXPECT_EQ(GetMaxColor(), c.maxColour);
    EXPECT_EQ(Screen().maxColour, c.maxColour);
    EXPECT_EQ(Screen().pixels.size(), static_cast<std::size_t>(c.width * c.height));
    // The mode fills a 4:3 screen.
    EXPECT_DOUBLE_EQ(Screen().pixelAspect * c.width / c.height, 4.0 / 3.0);
    const Rgb black = Screen().palette[0];
    EXPECT_EQ(black.r + black.g + black.b, 0);
  }
}

TEST_F(Graphics, PalettesAreTheStandardOnes) {
  const Rgb brown = Screen().palette[6];
  EXPECT_EQ((std::array<int, 3>{brown.r, brown.g, brown.b}), (std::array<int, 3>{0xAA, 0x55, 0x00}));
  const Rgb lightBlue = Screen().palette[9];
  EXPECT_EQ((std::array<int, 3>{lightBlue.r, lightBlue.g, lightBlue.b}), (std::array<int, 3>{0x55, 0x55, 0xFF}));
  const auto vga = Screen().palette;

  // The first 16 of the 256 colours have to match the VGA palette taken above, so a picture in
  // those colours looks the same in both modes.
  Open(IBM8514, 0);
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(Screen().palette[i].r, vga[i].r);
    EXPECT_EQ(Screen().palette[i].g, vga[i].g);
    EXPECT_EQ(Screen().palette[i].b, vga[i].b);
  }
  Open(HercMono, 0);
  EXPECT_EQ(Screen().palette[1].r, 0xFF);
  EXPECT_EQ(Screen().palette[1].b, 0xFF);
}

TEST_F(Graphics, DetectionPrefersAnRcDriverThatAnswers) {
  // 7 is not a mode that detection gives here, so finding 2 afterwards shows that DetectGraph
  // really wrote it.
  int driver = Detect, mode = 7;
  DetectGraph(driver, mode);
  EXPECT_EQ(driver, VGA);
  EXPECT_EQ(mode, 2);

  // Numbers are handed out from FirstUserDriver in the order of installing. Registering a driver
  // under a name already installed returns that entry's number and takes no new one.
  EXPECT_EQ(InstallUserDriver("RC50HZ", DetectsNothing), FirstUserDriver);
  EXPECT_EQ(RegisterBGIdriver("RC50HZ"), FirstUserDriver);
  EXPECT_EQ(InstallUserDriver("RC60HZ", DetectsRc), FirstUserDriver + 1);
  EXPECT_EQ(RegisterBGIdriver("RC60HZ"), FirstUserDriver + 1);
  driver = Detect;
  // The first driver's routine answers with an error, so it is passed over; the second answers 0,
  // and that becomes the mode. The variable still held 2 from the detection above, so the 0
  // checked below is a written value.
  InitGraph(driver, mode, "");
  EXPECT_EQ(GraphResult(), grOk);
  EXPECT_EQ(driver, FirstUserDriver + 1);
  EXPECT_EQ(mode, 0);
  // The RC screen: 640 x 250 in two colours.
  EXPECT_EQ(GetMaxX(), 639);
  EXPECT_EQ(GetMaxY(), 249);
  EXPECT_EQ(GetMaxColor(), 1);
}

TEST_F(Graphics, InitGraphReportsWhatIsWrong) {
  InstallUserDriver("RC50HZ", DetectsNothing);  // not registered: it would be a file
  InstallUserDriver("OTHER", DetectsNothing);
  RegisterBGIdriver("OTHER");  // registered, but no image of that name is linked in
  struct Case {
    int driver, mode, code;
  };
  // Two drivers are installed, so FirstUserDriver + 2 is the first number with no entry. The user
  // drivers differ in how far they get: the unregistered one fails as a missing file, the
  // registered one as an invalid driver.
  const Case cases[] = {
      {VGA, 3, grInvalidMode},
      {VGA, -1, grInvalidMode},
      {EGAMono, 0, grInvalidMode},
      {CGA, 5, grInvalidMode},
      {-1, 0, grInvalidDriver},
      {FirstUserDriver + 2, 0, grInvalidDriver},
      {FirstUserDriver, 0, grFileNotFound},
      {FirstUserDriver + 1, 0, grInvalidDriver},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.driver << "/" << c.mode);
    // InitGraph replaces the driver with the error code on failure, so it gets copies and the
    // table keeps its values.
    int driver = c.driver, mode = c.mode;
    InitGraph(driver, mode, "");
    EXPECT_EQ(driver, c.code);
    EXPECT_EQ(GraphResult(), c.code);
    // The first read returned the error and reset it, so the second has to find grOk.
    EXPECT_EQ(GraphResult(), grOk);
    EXPECT_EQ(Screen().width, 0);
    // Each case begins with an open screen, so the width of 0 above shows that a failed start also
    // takes away the session that was running.
    Open(VGA, 2);
  }
}

TEST_F(Graphics, ErrorMessagesAreTheLibrarysTexts) {
  // The texts are in code page 437, where \x91 is æ.
  const std::pair<int, const char*> cases[] = {
      {grOk, "Ingen fejl"},
      {grNoInitGraph, "Grafikken er ikke startet"},
      {grNotDetected, "Der er ikke fundet noget grafikkort"},
      {grFileNotFound, "Driverfilen findes ikke"},
      {grInvalidDriver, "Ugyldig driverfil"},
      {grNoLoadMem, "For lidt lager til driveren"},
      {grNoScanMem, "For lidt lager til at udfylde (scan)"},
      {grNoFloodMem, "For lidt lager til at udfylde (flood)"},
      {grFontNotFound, "Skriftfilen findes ikke"},
      {grNoFontMem, "For lidt lager til skriften"},
      {grInvalidMode, "Ugyldig grafiktilstand for den valgte driver"},
      {grError, "Grafikfejl"},
      {grIOerror, "Ind- eller udl\x91sningsfejl i grafikken"},
      {grInvalidFont, "Ugyldig skriftfil"},
      {grInvalidFontNum, "Ugyldigt skriftnummer"},
      {grInvalidDeviceNum, "Ugyldigt enhedsnummer"},
      {grInvalidVersion, "Ugyldigt versionsnummer"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(GraphErrorMsg(code), text);
  // A code with no text of its own falls back to the general message with the number added.
  EXPECT_EQ(GraphErrorMsg(-16), "Grafikfejl (-16)");
}

TEST_F(Graphics, InitGraphStartsFromAClearScreenAndTheDefaults) {
  SetViewPort(10, 10, 100, 100, false);
  SetColor(3);
  SetBkColor(4);
  SetFillStyle(EmptyFill, 2);
  SetLineStyle(DottedLn, 0, ThickWidth);
  SetTextStyle(TriplexFont, VertDir, 7);
  SetTextJustify(CenterText, BottomText);
  // An empty fill paints in the background colour, 4 here, and the viewport shifts the box to (10,
  // 10)-(60, 60). These pixels are not 0, so the count below fails if the next start does not
  // clear the screen.
  Bar(0, 0, 50, 50);

  Open(VGA, 2);
  EXPECT_EQ(std::count(Screen().pixels.begin(), Screen().pixels.end(), 0), 640 * 480);
  ViewPortType vp;
  GetViewSettings(vp);
  EXPECT_EQ((std::array<int, 4>{vp.x1, vp.y1, vp.x2, vp.y2}), (std::array<int, 4>{0, 0, 639, 479}));
  EXPECT_TRUE(vp.clip);
  EXPECT_EQ(GetColor(), 15);
  EXPECT_EQ(GetBkColor(), 0);
  TextSettingsType t;
  GetTextSettings(t);
  EXPECT_EQ((std::array<int, 5>{t.font, t.direction, t.charSize, t.horiz, t.vert}),
            (std::array<int, 5>{DefaultFont, HorizDir, 1, LeftText, TopText}));
  // Solid fill in the highest colour, and a solid thin line.
  Bar(0, 0, 1, 0);
  Line(0, 2, 5, 2);
  EXPECT_EQ(Picture(0, 0, 5, 3), Rows({"FF....", "......", "FFFFFF", "......"}));
}

// Every field InitGraph owns starts afresh, whatever the session before left
// in it, and follows the mode's colours.
TEST_F(Graphics, InitGraphFillsTheWholeStateForItsMode) {
  struct Case {
    int driver, mode, width, height, mask, bitsPerPixel;
  };
  const Case cases[] = {{VGA, 2, 640, 480, 15, 4}, {CGA, 0, 320, 200, 3, 2}, {HercMono, 0, 720, 348, 1, 1}};
  for (const Case& c : cases) {
    // Every round spoils the settings again before it opens its mode, as the round before has just
    // put them back to their defaults.
    SetViewPort(10, 10, 100, 100, false);
    SetFillStyle(EmptyFill, 2);
    SetLineStyle(DashedLn, 0, ThickWidth);
    SetTextStyle(DefaultFont, VertDir, 3);
    Open(c.driver, c.mode);
    const GraphicsState& s = State();
    EXPECT_TRUE(s.open);
    EXPECT_FALSE(s.rcText);
    EXPECT_EQ((std::array<int, 2>{s.screen.width, s.screen.height}), (std::array<int, 2>{c.width, c.height}));
    EXPECT_EQ((std::array<int, 4>{s.clipX1, s.clipY1, s.clipX2, s.clipY2}),
              (std::array<int, 4>{0, 0, c.width - 1, c.height - 1}));
    EXPECT_EQ((std::array<int, 2>{s.currentX, s.currentY}), (std::array<int, 2>{0, 0}));
    // The mask is also the highest colour of the mode, and drawing and filling both start with it:
    // 4 bits a pixel give 15, 2 bits give 3 and 1 bit gives 1.
    EXPECT_EQ((std::array<int, 5>{s.colourMask, s.bitsPerPixel, s.colour, s.fillColour, s.bkColour}),
              (std::array<int, 5>{c.mask, c.bitsPerPixel, c.mask, c.mask, 0}));
    EXPECT_EQ((std::array<int, 3>{s.fillPattern, s.linePattern, s.lineThickness}),
              (std::array<int, 3>{SolidFill, 0xFFFF, NormWidth}));
    EXPECT_EQ(s.text.direction, HorizDir);
    EXPECT_EQ(s.text.charSize, 1);
  }
}

TEST_F(Graphics, ClosedGraphicsHasNoScreenAndDrawsNothing) {
  PutPixel(1, 1, 5);
  const auto before = Screen().changes;
  CloseGraph();
  EXPECT_EQ(Screen().width, 0);
  EXPECT_TRUE(Screen().pixels.empty());
  // Closing counts as a change, so code that compares the counter notices that the screen is gone.
  EXPECT_NE(Screen().changes, before);
  EXPECT_EQ(GetPixel(1, 1), 0);
  // With no screen open, drawing leaves an error behind and must not bring a pixel buffer back
  // into being.
  PutPixel(1, 1, 5);
  EXPECT_EQ(GraphResult(), grNoInitGraph);
  Bar(0, 0, 5, 5);
  EXPECT_TRUE(Screen().pixels.empty());
}

TEST_F(Graphics, ChangesCountOnlyRealChanges) {
  auto changes = Screen().changes;
  PutPixel(5, 5, 7);
  EXPECT_GT(Screen().changes, changes);
  changes = Screen().changes;
  // Writing the colour a pixel already has does not count, and neither does a bar of colour 0 over
  // an area that is 0 already. Equal counters therefore mean an unchanged picture.
  PutPixel(5, 5, 7);
  SetFillStyle(SolidFill, 0);
  Bar(20, 20, 30, 30);
  EXPECT_EQ(Screen().changes, changes);
}

// --- pixels, viewport, bars -----------------------------------------------------

TEST_F(Graphics, PixelsAreRelativeToTheViewportAndClipped) {
  // The corners belong to the viewport, so this one is 10 x 10: (0, 0) is screen pixel (100, 50)
  // and (9, 9) is (109, 59).
  SetViewPort(100, 50, 109, 59, true);
  PutPixel(0, 0, 3);
  PutPixel(9, 9, 4);
  PutPixel(10, 0, 5);  // just outside: clipped
  PutPixel(-1, 0, 5);
  EXPECT_EQ(GetPixel(0, 0), 3);
  EXPECT_EQ(GetPixel(9, 9), 4);
  SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
  EXPECT_EQ(GetPixel(100, 50), 3);
  EXPECT_EQ(GetPixel(109, 59), 4);
  // The row runs one pixel past the viewport on each side. Columns 99 and 110 are where the two
  // clipped pixels would have landed.
  EXPECT_EQ(Picture(99, 50, 110, 50), Rows({".3.........."}));
  EXPECT_EQ(GetPixel(-1, 0), 0);
  EXPECT_EQ(GetPixel(640, 0), 0);
  EXPECT_EQ(GetPixel(0, 480), 0);

  SetViewPort(100, 50, 109, 59, false);
  PutPixel(12, 0, 6);
  PutPixel(-200, 0, 6);  // off the screen: clipped even without the viewport's clipping
  EXPECT_EQ(GetPixel(12, 0), 6);
}

TEST_F(Graphics, ColoursBeyondTheModeAreReduced) {
  Open(HercMono, 0);
  PutPixel(0, 0, 15);
  // Colours are cut down to the bits of the mode and not limited to its highest colour: 14 & 1 is
  // 0, while 15 & 1 is 1.
  SetColor(14);
  EXPECT_EQ(GetColor(), 0);
  SetColor(15);
  EXPECT_EQ(GetColor(), 1);
  EXPECT_EQ(GetPixel(0, 0), 1);
}

TEST_F(Graphics, ClearViewPortFillsOnlyTheViewportWithTheBackground) {
  Bar(0, 0, 20, 20);
  SetViewPort(5, 5, 8, 7, true);
  SetBkColor(2);
  PutPixel(1, 1, 9);
  // Filling has to remove the pixel of colour 9 as well and put the current position back to the
  // viewport's corner. The bar around the 4 x 3 viewport keeps its 15, since a new background
  // colour does not repaint what is already drawn.
  ClearViewPort();
  EXPECT_EQ(GetX(), 0);
  EXPECT_EQ(GetY(), 0);
  SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
  EXPECT_EQ(Picture(4, 4, 9, 8), Rows({"FFFFFF", "F2222F", "F2222F", "F2222F", "FFFFFF"}));
}

TEST_F(Graphics, SetViewPortRefusesBoxesOffTheScreen) {
  // The first three boxes leave the screen by one pixel; the last two have their corners in the
  // wrong order, which is an error here although Bar and Rectangle accept it.
  const int bad[][4] = {{-1, 0, 10, 10}, {0, 0, 640, 10}, {0, 0, 10, 480}, {10, 0, 9, 10}, {0, 10, 10, 9}};
  for (const auto& b : bad) {
    SetViewPort(b[0], b[1], b[2], b[3], true);
    EXPECT_EQ(GraphResult(), grError);
  }
  ViewPortType vp;
  // A refused box leaves the viewport that was set before, which is the whole screen.
  GetViewSettings(vp);
  EXPECT_EQ(vp.x2, 639);
}

TEST_F(Graphics, BarIsTheSameBoxWhicheverCornersComeFirst) {
  const int corners[][4] = {{2, 1, 5, 3}, {5, 3, 2, 1}, {5, 1, 2, 3}, {2, 3, 5, 1}};
  SetFillStyle(SolidFill, 4);
  for (const auto& c : corners) {
    Clear();
    Bar(c[0], c[1], c[2], c[3]);
    EXPECT_EQ(Picture(1, 0, 6, 4), Rows({"......", ".4444.", ".4444.", ".4444.", "......"}));
  }
  // An empty fill paints the background colour.
  SetBkColor(2);
  SetFillStyle(EmptyFill, 5);
  // Covers the two middle pixels of the 4s left by the last round. They turn into background 2,
  // and the fill colour 5 does not show.
  Bar(3, 2, 4, 2);
  EXPECT_EQ(Picture(1, 2, 6, 2), Rows({".4224."}));
  // Clipped at the viewport.
  SetViewPort(10, 10, 12, 11, true);
  SetFillStyle(SolidFill, 7);
  // Counted from the viewport the bar would reach from screen pixel (5, 5) to (60, 60), but only
  // the 3 x 2 pixels of the viewport may change.
  Bar(-5, -5, 50, 50);
  SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
  EXPECT_EQ(Picture(9, 9, 13, 12), Rows({".....", ".777.", ".777.", "....."}));
}

// --- lines ------------------------------------------------------------------------

TEST_F(Graphics, LinesArePixelExactWhicheverEndComesFirst) {
  struct Case {
    int x1, y1, x2, y2;
    std::string picture;  // of the box (0, 0)-(5, 4)
  };
  const Case cases[] = {
      {0, 0, 4, 2, Rows({"FF....", "..FF..", "....F.", "......", "......"})},
      {0, 0, 2, 4, Rows({"F.....", "F.....", ".F....", ".F....", "..F..."})},
      {0, 4, 4, 0, Rows({"....F.", "...F..", "..F...", ".F....", "F....."})},
      {1, 2, 5, 2, Rows({"......", "......", ".FFFFF", "......", "......"})},
      {3, 0, 3, 3, Rows({"...F..", "...F..", "...F..", "...F..", "......"})},
      {2, 2, 2, 2, Rows({"......", "......", "..F...", "......", "......"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
    Clear();
    Line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Picture(0, 0, 5, 4), c.picture);
    Clear();
    // Pixels halfway between two rows must not depend on the direction. From (0, 0) to (4, 2) the
    // true line is at y = 0.5 for x = 1 and at 1.5 for x = 3, and both go to the smaller y, 0 and
    // 1. Breaking ties in the direction of travel would give another picture from the other end.
    Line(c.x2, c.y2, c.x1, c.y1);
    EXPECT_EQ(Picture(0, 0, 5, 4), c.picture);
  }
}

TEST_F(Graphics, LinePatternsAdvancePixelByPixelFromTheFirstEnd) {
  struct Case {
    int style;
    std::uint16_t pattern;
    bool backwards;
    const char* row;  // x = 0 .. 19
  };
  // The 16 bits of a pattern are used from the highest down and start again at pixel 16. 0x8001
  // therefore lights pixel 0 with its top bit, pixel 15 with its lowest bit and pixel 16 with the
  // top bit again.
  const Case cases[] = {
      {SolidLn, 0, false, "FFFFFFFFFFFFFFFFFFFF"},        {DottedLn, 0, false, "FF..FF..FF..FF..FF.."},
      {CenterLn, 0, false, "FFFFFF...FFFF...FFFF"},       {DashedLn, 0, false, "FFFFF...FFFFF...FFFF"},
      {UserBitLn, 0x8001, false, "F..............FF..."}, {UserBitLn, 0x8000, true, "...F...............F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    Clear();
    SetLineStyle(c.style, c.pattern, NormWidth);
    // The pattern starts at the first end given, so here, unlike with solid lines, the order of
    // the ends matters. From x = 19 the top bit of 0x8000 lights step 0 at x = 19 and step 16 at x
    // = 3.
    if (c.backwards) {
      Line(19, 3, 0, 3);
    } else {
      Line(0, 3, 19, 3);
    }
    EXPECT_EQ(Picture(0, 3, 19, 3), Rows({c.row}));
    // Down a steep line the same way.
    Clear();
    if (c.backwards) {
      Line(2, 19, 2, 0);
    } else {
      Line(2, 0, 2, 19);
    }
    std::string column;
    // On a steep line the pattern advances with y, one bit a row, so reading the column downwards
    // gives the same string as the flat line.
    for (int y = 0; y < 20; ++y) column += GetPixel(2, y) ? 'F' : '.';
    EXPECT_EQ(column, c.row);
  }
}

TEST_F(Graphics, ThickLinesAreThreeLinesAcrossTheMajorAxis) {
  SetLineStyle(SolidLn, 0, ThickWidth);
  Line(1, 2, 5, 2);
  EXPECT_EQ(Picture(0, 0, 6, 4), Rows({".......", ".FFFFF.", ".FFFFF.", ".FFFFF.", "......."}));
  Clear();
  // For a steep line the three copies lie side by side in x, where the flat line above had them
  // stacked in y. The middle copy is at x = 3 down to row 2, a tie at 3.5, and at x = 4 from row
  // 3, and the others follow it one pixel to each side.
  Line(3, 0, 4, 4);
  EXPECT_EQ(Picture(0, 0, 6, 4), Rows({"..FFF..", "..FFF..", "..FFF..", "...FFF.", "...FFF."}));
  Clear();
  SetLineStyle(DottedLn, 0, ThickWidth);
  // The three copies run through the pattern in step, so the dots line up as blocks. The ends are
  // not lengthened by the thickness.
  Line(1, 2, 6, 2);
  EXPECT_EQ(Picture(0, 1, 7, 3), Rows({".FF..FF.", ".FF..FF.", ".FF..FF."}));
}

TEST_F(Graphics, RectangleIsFourLines) {
  // The corners come in reverse order, and the inside stays untouched.
  Rectangle(4, 3, 1, 1);
  EXPECT_EQ(Picture(0, 0, 5, 4), Rows({"......", ".FFFF.", ".F..F.", ".FFFF.", "......"}));
}

TEST_F(Graphics, LinesAreClippedAtTheViewport) {
  SetViewPort(10, 10, 29, 19, true);
  Line(-5, 5, 40, 5);
  SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
  EXPECT_EQ(Picture(5, 15, 34, 15), Rows({".....FFFFFFFFFFFFFFFFFFFF....."}));
  SetViewPort(10, 10, 29, 19, false);
  // Without viewport clipping the line covers its full length, from screen x = 5 to x = 50, which
  // is 46 pixels.
  Line(-5, 6, 40, 6);
  SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
  EXPECT_EQ(Picture(4, 16, 51, 16), Rows({".FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF."}));
}

TEST_F(Graphics, ClippingKeepsTheVeryPixelsOfTheWholeLine) {
  // Lines far off the screen on both sides, as the world coordinates give
  // them, must cross the viewport on the pixels the whole line has there.
  const int lines[][4] = {
      {-32767, -9000, 32767, 9000}, {-300, 32767, 400, -32767}, {300, -50, -20, 300}, {-1000, 100, 1000, 101}};
  const int vx1 = 200, vy1 = 150, vx2 = 420, vy2 = 300;
  for (const auto& l : lines) {
    SCOPED_TRACE(testing::Message() << l[0] << "," << l[1] << " - " << l[2] << "," << l[3]);
    Clear();
    // The same line in screen coordinates, cut only at the edge of the screen, serves as the
    // reference for the one cut at the viewport below.
    Line(l[0] + vx1, l[1] + vy1, l[2] + vx1, l[3] + vy1);
    const std::string whole = Picture(vx1, vy1, vx2, vy2);
    Clear();
    SetViewPort(vx1, vy1, vx2, vy2, true);
    // Clipping may not replace the line by a new one between the cut points. The last line rises
    // one row over 2000 columns, and its step falls right after x = 0, the viewport's left edge. A
    // line redrawn from that edge to the right one would step near the middle, around x = 110.
    Line(l[0], l[1], l[2], l[3]);
    SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
    EXPECT_EQ(Picture(vx1, vy1, vx2, vy2), whole);
    const Box ink = Ink();
    // Two blank pictures would also be equal, so something must have been drawn. The box is taken
    // over the whole screen and so also finds pixels outside the viewport.
    EXPECT_FALSE(ink.empty());
    EXPECT_TRUE(ink.x1 >= vx1 && ink.y1 >= vy1 && ink.x2 <= vx2 && ink.y2 <= vy2);
  }
}

// --- text --------------------------------------------------------------------------

TEST_F(Graphics, TextLiesInTheCellItsJustificationGives) {
  // Full blocks show the cell itself: 16 x 8 at (100, 100).
  const std::string text(2, FullBlock);
  EXPECT_EQ(TextWidth(text), 16);
  EXPECT_EQ(TextHeight(text), 8);
  struct Case {
    int horiz, vert;
    Box cell;
  };
  // For a text 16 x 8, centring starts the cell at 100 - 8 = 92 and right justification at 100 -
  // 16 = 84, so that it ends in column 99. BottomText puts the last row at 99, one above the given
  // point, and the point itself is in the cell only from its left and top edges on.
  const Case cases[] = {
      {LeftText, BottomText, {100, 92, 115, 99}},   {LeftText, CenterText, {100, 96, 115, 103}},
      {LeftText, TopText, {100, 100, 115, 107}},    {CenterText, BottomText, {92, 92, 107, 99}},
      {CenterText, CenterText, {92, 96, 107, 103}}, {CenterText, TopText, {92, 100, 107, 107}},
      {RightText, BottomText, {84, 92, 99, 99}},    {RightText, CenterText, {84, 96, 99, 103}},
      {RightText, TopText, {84, 100, 99, 107}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.horiz << "/" << c.vert);
    Clear();
    SetTextJustify(c.horiz, c.vert);
    OutTextXY(100, 100, text);
    EXPECT_EQ(Ink(), c.cell);
  }
  // Relative to the viewport, and clipped by it.
  Clear();
  SetTextJustify(LeftText, TopText);
  SetViewPort(50, 60, 57, 63, true);
  OutTextXY(0, 0, text);
  EXPECT_EQ(Ink(), (Box{50, 60, 57, 63}));
}

TEST_F(Graphics, TheWindowsTextBoxHoldsTheTextForEveryJustificationAndFont) {
  // The box the windows fill before writing: x0 = x - (w jh) div 2 - 1,
  // y0 = y + (h jv) div 2 - 1, from (x0, y0) to (x0 + w, y0 - h).
  const std::string text = "Vimra \x91\x9b\x86 (gj)";
  for (int size : {1, 3, 5, 8}) {
    for (int font : {DefaultFont, TriplexFont}) {
      SetTextStyle(font, HorizDir, size);
      ASSERT_EQ(GraphResult(), grOk);
      // The size has to be measured after SetTextStyle, as it depends on the font and size in
      // force.
      const int w = TextWidth(text);
      const int h = TextHeight(text);
      for (int jh = 0; jh < 3; ++jh) {
        for (int jv = 0; jv < 3; ++jv) {
          SCOPED_TRACE(testing::Message() << "font " << font << " size " << size << " " << jh << "/" << jv);
          Clear();
          SetTextJustify(jh, jv);
          OutTextXY(320, 240, text);
          // jh and jv run through the justification constants. In the default font at size 1 the
          // 14 characters measure 112 x 8. Left and bottom then give x0 = 319 and y0 = 239, and
          // the ink has to stay within columns 320 to 431 and rows 232 to 239. Column x0 is filled
          // but holds no ink.
          const int x0 = 320 - (w * jh) / 2 - 1;
          const int y0 = 240 + (h * jv) / 2 - 1;
          const Box ink = Ink();
          ASSERT_FALSE(ink.empty());
          EXPECT_GE(ink.x1, x0 + 1);
          EXPECT_LE(ink.x2, x0 + w);
          EXPECT_GE(ink.y1, y0 - h + 1);
          EXPECT_LE(ink.y2, y0);
        }
      }
    }
  }
}

TEST_F(Graphics, LargerTextMakesEachDotABlock) {
  CharacterTable own{};
  own[0] = 0x80;
  // 0x41 sets the second and the last dot of its row. At size 2 these become columns 2-3 and
  // 14-15, and the row is drawn twice, as rows 2 and 3.
  own[1] = 0x41;
  SetUpperCharacterTable(&own);
  SetTextStyle(DefaultFont, HorizDir, 2);
  EXPECT_EQ(TextWidth("\x80\x80"), 32);
  EXPECT_EQ(TextHeight("\x80"), 16);
  OutTextXY(0, 0, "\x80");
  EXPECT_EQ(Picture(0, 0, 15, 4),
            Rows({"FF..............", "FF..............", "..FF..........FF", "..FF..........FF", "................"}));
}

TEST_F(Graphics, VerticalTextReadsUpwards) {
  CharacterTable own{};
  own[0] = 0xC0;  // the top row's two leftmost dots
  SetUpperCharacterTable(&own);
  SetTextStyle(DefaultFont, VertDir, 1);
  SetTextJustify(LeftText, BottomText);
  OutTextXY(10, 50, "\x80\x80");
  // Turned a quarter left, the top row becomes the left column, read from
  // the bottom up, in a cell 8 wide and 16 high that ends above row 50.
  EXPECT_EQ(Ink(), (Box{10, 40, 10, 49}));
  std::string column;
  // Read from row 34 to 49, this is the text backwards. The first character fills the lower half,
  // rows 42 to 49, with its two leftmost dots at 49 and 48; the second lies above it with its dots
  // at 41 and 40.
  for (int y = 34; y <= 49; ++y) column += GetPixel(10, y) ? 'F' : '.';
  EXPECT_EQ(column, "......FF......FF");
}

TEST_F(Graphics, TheProgramsOwnTableReplacesTheUpperCharacters) {
  const CharacterTable* rom = UpperCharacterTable();
  ASSERT_NE(rom, nullptr);
  // Starting from a copy of the built-in table keeps the pictures of the characters that are not
  // patched.
  CharacterTable own = *rom;
  // æ as the start-up patches it in.
  const std::uint8_t ae[8] = {0x00, 0x00, 0x7C, 0x12, 0x7C, 0xD8, 0x7E, 0x00};
  // The table starts at code 128 with eight bytes a character, so code 145 begins at byte 17 * 8 =
  // 136.
  std::copy(std::begin(ae), std::end(ae), own.begin() + (145 - 128) * 8);
  SetUpperCharacterTable(&own);
  // The library uses the caller's table itself and makes no copy, so the table must live as long
  // as it is installed.
  EXPECT_EQ(UpperCharacterTable(), &own);
  OutTextXY(0, 0, "\x91");
  EXPECT_EQ(Picture(0, 0, 7, 7), GlyphPicture(ae));

  SetUpperCharacterTable(nullptr);
  EXPECT_EQ(UpperCharacterTable(), rom);
  Clear();
  OutTextXY(0, 0, "\x91");
  EXPECT_EQ(Picture(0, 0, 7, 7), GlyphPicture(rom->data() + (145 - 128) * 8));
  // Shows that the patched picture differs from the built-in one; otherwise the checks above could
  // pass without any table being switched.
  EXPECT_NE(Picture(0, 0, 7, 7), GlyphPicture(ae));
}

TEST_F(Graphics, TheRomTableHasTheCodePage437Layout) {
  const CharacterTable& rom = *UpperCharacterTable();
  auto glyph = [&](int code) {
    // Takes the eight rows of one code between 128 and 255, from its own offset up to that of the
    // next code.
    return std::vector<std::uint8_t>(rom.begin() + (code - 128) * 8, rom.begin() + (code - 127) * 8);
  };
  using G = std::vector<std::uint8_t>;
  EXPECT_EQ(glyph(219), G(8, 0xFF));                                           // full block
  EXPECT_EQ(glyph(220), (G{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));              // lower half
  EXPECT_EQ(glyph(221), G(8, 0xF0));                                           // left half
  EXPECT_EQ(glyph(240), (G{0x00, 0xFE, 0x00, 0xFE, 0x00, 0xFE, 0x00, 0x00}));  // ≡
  EXPECT_EQ(glyph(255), G(8, 0));                                              // no-break space
  // Every Greek letter and sign of 224-254 has a picture of its own.
  for (int a = 224; a <= 254; ++a) {
    EXPECT_NE(glyph(a), G(8, 0)) << a;
    // Starting at a + 1 compares each pair once and keeps a picture from being compared with
    // itself.
    for (int b = a + 1; b <= 254; ++b) EXPECT_NE(glyph(a), glyph(b)) << a << " " << b;
  }
}

TEST_F(Graphics, TheLowerCharactersAreThePcSymbols) {
  auto drawn = [&](char c) {
    Clear();
    // The string is built with a length, so character 0 reaches OutTextXY as a real character and
    // does not end the text.
    OutTextXY(0, 0, std::string(1, c));
    return Picture(0, 0, 7, 7);
  };
  // Nothing has been drawn in this cell of the fresh screen, so it shows what an empty cell looks
  // like.
  const std::string blank = Picture(8, 0, 15, 7);
  EXPECT_EQ(drawn('\0'), blank);
  EXPECT_EQ(drawn(' '), blank);
  EXPECT_NE(drawn('\x01'), blank);  // ☺
  EXPECT_NE(drawn('\x7F'), blank);  // ⌂
  EXPECT_NE(drawn('A'), drawn('B'));
  // The pointers the console font has no picture for take its arrows'.
  EXPECT_EQ(drawn('\x10'), drawn('\x1A'));
  EXPECT_EQ(drawn('\x11'), drawn('\x1B'));
}

TEST_F(Graphics, TheStrokedFontScalesWithTheSize) {
  SetTextStyle(TriplexFont, HorizDir, 4);
  ASSERT_EQ(GraphResult(), grOk);
  TextSettingsType t;
  GetTextSettings(t);
  EXPECT_EQ(t.font, TriplexFont);
  // At size 4 a unit of the font is a pixel: the capitals are 21 units high.
  EXPECT_EQ(TextHeight("H"), 33);
  SetTextJustify(LeftText, BottomText);
  OutTextXY(100, 200, "H");
  Box h = Ink();
  // A stroke over 21 units lights both of its ends, which makes 22 pixels. At size 8 a unit is two
  // pixels, so the height below becomes 42 + 1 = 43.
  EXPECT_EQ(h.y2 - h.y1 + 1, 22);
  EXPECT_EQ(h.y2, 199 - 7);  // the baseline is 7 units above the cell's bottom
  const int width4 = TextWidth("HHHH");

  Clear();
  SetTextStyle(TriplexFont, HorizDir, 8);
  EXPECT_EQ(TextHeight("H"), 65);
  // Widths scale without such an extra pixel: two letters at size 8 are exactly as wide as four at
  // size 4.
  EXPECT_EQ(TextWidth("HH"), width4);
  OutTextXY(100, 200, "H");
  h = Ink();
  EXPECT_EQ(h.y2 - h.y1 + 1, 43);
}

TEST_F(Graphics, EveryStrokedCharacterStaysInItsCell) {
  std::string all;
  for (int c = 32; c < 127; ++c) all += static_cast<char>(c);
  all += "\x86\x8f\x91\x92\x9b\x9d\x84\x8e\x94\x99\x81\x9a\x82\x90";
  SetTextJustify(LeftText, BottomText);
  for (int size : {5, 7, 10}) {
    SetTextStyle(TriplexFont, HorizDir, size);
    for (char c : all) {
      // The step through unsigned char makes codes above 127 print as positive numbers where char
      // is signed, 145 and not -111.
      SCOPED_TRACE(testing::Message() << "size " << size << " char "
                                      << static_cast<int>(static_cast<unsigned char>(c)));
      const std::string s(1, c);
      Clear();
      OutTextXY(100, 300, s);
      const Box ink = Ink();
      // The space is the one character here that may leave no ink, so it must not reach the
      // assertion below.
      if (c == ' ') {
        EXPECT_TRUE(ink.empty());
        continue;
      }
      ASSERT_FALSE(ink.empty());
      EXPECT_GE(ink.x1, 100);
      // With left and bottom justification at (100, 300) the cell begins in column 100, and its
      // last row is 299.
      EXPECT_LE(ink.x2, 100 + TextWidth(s) - 1);
      EXPECT_GE(ink.y1, 300 - TextHeight(s));
      EXPECT_LE(ink.y2, 299);
    }
  }
}

TEST_F(Graphics, TheDanishStrokedLettersAreTheirBaseLettersWithMore) {
  SetTextStyle(TriplexFont, HorizDir, 6);
  const std::pair<const char*, const char*> letters[] = {
      {"\x8f", "A"}, {"\x86", "a"}, {"\x9d", "O"}, {"\x9b", "o"}, {"\x91", "a"},
  };
  for (const auto& [danish, base] : letters) {
    SCOPED_TRACE(base);
    Clear();
    OutTextXY(100, 100, base);
    const auto plain = Pixels();
    Clear();
    OutTextXY(100, 100, danish);
    const auto marked = Pixels();
    std::size_t more = 0;
    // Both letters are drawn at the same point, so they can be compared pixel by pixel. Each pixel
    // of the base letter must be lit in the Danish one too, and more than ten new ones are asked
    // for so that a stray pixel does not pass for a mark.
    for (std::size_t i = 0; i < plain.size(); ++i) {
      if (plain[i]) {
        EXPECT_TRUE(marked[i]) << i;
      }
      if (marked[i] && !plain[i]) ++more;
    }
    EXPECT_GT(more, 10u);
  }
  EXPECT_GT(TextWidth("\x92"), TextWidth("E"));
  EXPECT_GT(TextWidth("\x91"), TextWidth("a"));
}

// --- fonts missing or broken -----------------------------------------------------

void WriteBytes(const std::string& path, const std::string& bytes) {
  // Binary mode writes the bytes unchanged, and the stream closes when the function returns, so
  // the caller can load the file at once.
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

TEST_F(Graphics, AMissingOrBrokenBitmapFontStopsInitGraph) {
  CloseGraph();
  WriteBytes("not-a-font.psf", "this is text");
  // A proper PSF version 1 font, but with 16 rows a glyph, so it must be refused for its height
  // and not for its format. The length is given because the header contains a zero byte, which
  // would end a plain literal.
  std::string tall = std::string("\x36\x04\x00\x10", 4) + std::string(256 * 16, '\0');
  WriteBytes("tall.psf", tall);
  const std::pair<const char*, int> cases[] = {
      {"no/such/font.psf.gz", grFontNotFound}, {"not-a-font.psf", grInvalidFont}, {"tall.psf", grInvalidFont}};
  for (const auto& [path, code] : cases) {
    SCOPED_TRACE(path);
    // The path is read when graphics start, so it has to be set before InitGraph.
    setenv("VIMRA_FONT_8X8", path, 1);
    int driver = VGA, mode = 2;
    InitGraph(driver, mode, "");
    EXPECT_EQ(GraphResult(), code);
    // Without a bitmap font there is no screen at all, whereas a missing stroked font only costs
    // that one font.
    EXPECT_EQ(Screen().width, 0);
  }
}

TEST_F(Graphics, AVersion2FontIsReadThroughItsUnicodeTable) {
  // Three glyphs: blank, one for 'A' and one for the right-pointing triangle
  // that stands in for the pointer right.
  auto le32 = [](std::uint32_t v) {
    std::string s;
    // Lowest byte first: 32 becomes 20 00 00 00 in hex.
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
  };
  // The PSF version 2 header, in order: magic number, version 0, header size 32, flag 1 for a
  // Unicode table, three glyphs of eight bytes each, height 8 and width 8.
  std::string psf = le32(0x864AB572) + le32(0) + le32(32) + le32(1) + le32(3) + le32(8) + le32(8) + le32(8);
  psf += std::string(8, '\0');
  psf += std::string("\x18\x3C\x66\x66\x7E\x66\x66\x00", 8);
  psf += std::string("\x80\xC0\xE0\xF0\xE0\xC0\x80\x00", 8);
  // One entry a glyph in glyph order, in UTF-8 and ended by 0xFF. 'A' is glyph 1 here, so it is
  // found only by going through this table and not by taking its code as the glyph number.
  psf += std::string(" \xFF", 2) + "A\xFF" + "\xE2\x96\xB6\xFF";
  WriteBytes("small.psf", psf);
  setenv("VIMRA_FONT_8X8", "small.psf", 1);
  Open(VGA, 2);
  OutTextXY(0, 0, "AB\x10");
  const std::uint8_t a[8] = {0x18, 0x3C, 0x66, 0x66, 0x7E, 0x66, 0x66, 0x00};
  const std::uint8_t pointer[8] = {0x80, 0xC0, 0xE0, 0xF0, 0xE0, 0xC0, 0x80, 0x00};
  EXPECT_EQ(Picture(0, 0, 7, 7), GlyphPicture(a));
  // The cell at x = 24 comes after the three characters and was not drawn on, so it serves as the
  // blank.
  EXPECT_EQ(Picture(8, 0, 15, 7), Picture(24, 0, 31, 7));  // B: not in the font, blank
  EXPECT_EQ(Picture(16, 0, 23, 7), GlyphPicture(pointer));
}

TEST_F(Graphics, WithoutTheStrokedFontTheDefaultFontServes) {
  WriteBytes("broken.jhf", "12345678 this is no Hershey font\n");
  const std::pair<const char*, int> cases[] = {{"no/such/font.jhf", grFontNotFound}, {"broken.jhf", grInvalidFont}};
  for (const auto& [path, code] : cases) {
    SCOPED_TRACE(path);
    setenv("VIMRA_FONT_STROKED", path, 1);
    // Starting succeeds with either path, as the fault is reported only when SetTextStyle asks for
    // the stroked font.
    Open(VGA, 2);
    SetTextStyle(TriplexFont, HorizDir, 5);
    EXPECT_EQ(GraphResult(), code);
    TextSettingsType t;
    GetTextSettings(t);
    EXPECT_EQ(t.font, DefaultFont);
    // The size asked for survives the change of font, so each character of the 8 x 8 font becomes
    // 40 x 40 pixels and two of them are 80 wide.
    EXPECT_EQ(t.charSize, 5);
    EXPECT_EQ(TextWidth("AB"), 80);
    EXPECT_EQ(TextHeight("AB"), 40);
    OutTextXY(0, 0, std::string(1, FullBlock));
    EXPECT_EQ(Ink(), (Box{0, 0, 39, 39}));
  }
}

// --- images -------------------------------------------------------------------------

TEST_F(Graphics, ImageSizeCountsPlanesAndRefuses64K) {
  struct Case {
    int x1, y1, x2, y2;
    unsigned size;
  };
  // 16 colours: 4 bytes and 4 planes of (width + 7) / 8 bytes a row.
  const Case cases[] = {
      {0, 0, 7, 0, 8},
      {0, 0, 8, 0, 12},
      {7, 3, 0, 0, 20},
      {0, 0, 1015, 127, 65028},
      {0, 0, 1015, 128, 0},
      {0, 0, 639, 479, 0},
      {10, 10, 309, 209, 4 + 200 * 4 * 38},
  };
  // The longest rows here are 1016 pixels, 127 bytes a plane and 508 a row. 128 rows need 4 +
  // 65024 = 65028 bytes; one row more makes exactly 65536, which no longer fits in 16 bits and
  // gives 0. The case from (7, 3) to (0, 0) shows that the corners may come in either order.
  for (const Case& c : cases) EXPECT_EQ(ImageSize(c.x1, c.y1, c.x2, c.y2), c.size) << c.x2 << "," << c.y2;
  Open(HercMono, 0);
  // In two colours there is one plane, so a row of 720 pixels takes 90 bytes.
  EXPECT_EQ(ImageSize(0, 0, 719, 347), 4u + 348u * 90u);
}

TEST_F(Graphics, GetImageAndPutImageGiveThePictureBack) {
  for (int x = 0; x < 21; ++x) {
    // The pattern goes through all 16 colours, 0 included, and its width of 21 does not fill the
    // last byte of a plane's row.
    for (int y = 0; y < 9; ++y) PutPixel(30 + x, 40 + y, (x * 3 + y) % 16);
  }
  const std::string original = Picture(30, 40, 50, 48);
  const unsigned size = ImageSize(30, 40, 50, 48);
  // The 16 bytes after the image hold a known value, so writing past the size that ImageSize
  // promised shows up.
  std::vector<std::uint8_t> buffer(size + 16, 0xA5);
  GetImage(30, 40, 50, 48, buffer.data());
  for (unsigned i = size; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xA5) << "written beyond ImageSize";

  Clear();
  PutImage(100, 200, buffer.data(), CopyPut);
  EXPECT_EQ(Picture(100, 200, 120, 208), original);
  EXPECT_EQ(Ink(), (Box{100, 200, 120, 208}));

  // Copied over what was there, zeros included, and clipped at the viewport.
  Clear();
  SetFillStyle(SolidFill, 9);
  Bar(0, 0, 40, 20);
  SetViewPort(10, 5, 19, 12, true);
  // Relative to the viewport the image starts three columns left of it and one row above, so its
  // first three columns and its first row are cut off.
  PutImage(-3, -1, buffer.data(), CopyPut);
  SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
  std::string expected;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 10; ++x) {
      // Viewport pixel (x, y) shows image pixel (x + 3, y + 1), and this is the formula the image
      // was drawn with.
      const int c = ((x + 3) * 3 + (y + 1)) % 16;
      expected += c == 0 ? '.' : "0123456789ABCDEF"[c];
    }
    expected += '\n';
  }
  EXPECT_EQ(Picture(10, 5, 19, 12), expected);
  // The pixels just outside the viewport still have the bar's colour, so the image did not spill
  // over.
  EXPECT_EQ(GetPixel(9, 5), 9);
  EXPECT_EQ(GetPixel(20, 12), 9);
  EXPECT_EQ(GetPixel(10, 13), 9);
}

// --- screenshots ----------------------------------------------------------------------

// A small window scene: a framed window with an inverse title bar, text in
// cells, axes with a dotted grid and a curve, a pop-up with a thick frame and
// a title in the stroked font.
void ComposeScene() {
  // Static because the library keeps the address: the table is still installed after this function
  // returns. It is copied from the built-in table, which the fixture has put back in place.
  static CharacterTable danish = *UpperCharacterTable();
  const std::pair<int, std::array<std::uint8_t, 8>> glyphs[] = {
      {145, {0x00, 0x00, 0x7C, 0x12, 0x7C, 0xD8, 0x7E, 0x00}},
      {155, {0x00, 0x02, 0x7C, 0xCE, 0xD6, 0xE6, 0x7C, 0x80}},
      {134, {0x30, 0x30, 0x78, 0x0C, 0x7C, 0xCC, 0x7E, 0x00}},
  };
  // Codes 145, 155 and 134 are æ, ø and å in this table; each has its eight rows replaced at its
  // offset from code 128.
  for (const auto& [code, rows] : glyphs) std::copy(rows.begin(), rows.end(), danish.begin() + (code - 128) * 8);
  SetUpperCharacterTable(&danish);

  SetViewPort(20, 20, 339, 219, true);
  // The background is set before clearing, since ClearViewPort paints the window with it.
  // Everything drawn after this counts from the window's corner.
  SetBkColor(1);
  ClearViewPort();
  SetColor(15);
  Rectangle(0, 0, 319, 199);
  SetFillStyle(SolidFill, 15);
  Bar(1, 1, 318, 9);
  SetColor(1);
  SetTextJustify(CenterText, CenterText);
  OutTextXY(160, 5, "Fald med luftmodstand");
  SetColor(14);
  SetTextJustify(LeftText, BottomText);
  OutTextXY(8, 27, "h\x9bjde  v  t\x91thed \x86r");
  SetColor(10);
  Line(50, 180, 50, 40);
  Line(50, 180, 300, 180);
  SetLineStyle(DottedLn, 0, NormWidth);
  for (int x = 100; x <= 300; x += 50) Line(x, 180, x, 40);
  // The style holds for all later lines, so it goes back to solid before the curve is drawn.
  SetLineStyle(SolidLn, 0, NormWidth);
  SetColor(12);
  int lastX = 50, lastY = 180;
  for (int x = 50; x <= 300; x += 10) {
    // A parabola in whole numbers: at x = 300 it is 180 - 62500 / 450 = 42, just below the top of
    // the grid at 40. The first segment has no length and draws the starting point.
    const int y = 180 - (x - 50) * (x - 50) / 450;
    Line(lastX, lastY, x, y);
    lastX = x;
    lastY = y;
  }
  SetViewPort(360, 60, 619, 179, true);
  SetBkColor(7);
  ClearViewPort();
  SetColor(4);
  SetLineStyle(SolidLn, 0, ThickWidth);
  // The thick frame reaches one pixel to each side of these coordinates, so it covers 2 to 257
  // across and stays inside the window, which is 260 wide.
  Rectangle(3, 3, 256, 116);
  SetLineStyle(SolidLn, 0, NormWidth);
  SetColor(0);
  SetTextStyle(TriplexFont, HorizDir, 5);
  SetTextJustify(CenterText, CenterText);
  OutTextXY(130, 50, "Vimra \x92\x9d\x8f");
  // Back to the bitmap font at size 1, as the stroked one would otherwise hold for the rest of the
  // text.
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetTextJustify(LeftText, BottomText);
  OutTextXY(12, 100, "Tryk en tast");
  SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
  SetColor(11);
  SetTextJustify(RightText, BottomText);
  // Text justified to the right and bottom ends one pixel before the given point, so the + 1 puts
  // its last row on the bottom row of the screen. In x there is no such correction, and the last
  // column stays free.
  OutTextXY(GetMaxX(), GetMaxY() + 1, "SIMULERING");
}

TEST_F(Graphics, AComposedScreenLooksAsReviewed) {
  ComposeScene();
  ASSERT_TRUE(WritePng("composed.png", Screen()));
  int width = 0, height = 0;
  std::vector<std::uint8_t> written, reviewed;
  ASSERT_TRUE(ReadPng("composed.png", width, height, written));
  ASSERT_EQ(width, 640);
  ASSERT_EQ(height, 480);
  // The file holds the framebuffer through its palette.
  for (std::size_t i = 0; i < Screen().pixels.size(); ++i) {
    // Each pixel is a palette index, and the file gives back three bytes for it in the order red,
    // green, blue. This checks writing and reading on their own, before the stored picture comes
    // in.
    const Rgb c = Screen().palette[Screen().pixels[i]];
    ASSERT_EQ(written[3 * i], c.r);
    ASSERT_EQ(written[3 * i + 1], c.g);
    ASSERT_EQ(written[3 * i + 2], c.b);
  }
  const std::string fixture = std::string(VIMRA_FIXTURES) + "/graphics/fixtures/graphics_composed.png";
  ASSERT_TRUE(ReadPng(fixture, width, height, reviewed)) << fixture;
  // Compared as a bool, because a failed EXPECT_EQ would print from 921600 bytes where the paths
  // of the two pictures are what helps. A wanted change to fonts or drawing needs a new stored
  // picture.
  EXPECT_TRUE(written == reviewed) << "the screen differs from " << fixture << "; see " << fs::absolute("composed.png");
}

// Reads the whole file byte for byte; one that cannot be opened gives an empty string.
std::string FileText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A picture takes the place of a regular file only: whatever else stands
// under its name is left as it was, and nothing is left beside it.
TEST(Png, APictureReplacesOnlyARegularFile) {
  Framebuffer picture;
  picture.width = picture.height = 2;
  picture.maxColour = 1;
  picture.pixels = {0, 1, 1, 0};
  // Removes what an interrupted run may have left, as the directory's contents are compared
  // exactly at the end.
  fs::remove_all("png-targets");
  fs::create_directory("png-targets");
  const std::string dir = "png-targets/";
  // The stream is a temporary and closes at the end of the statement, so the old content is on
  // disk before the picture replaces it.
  std::ofstream(dir + "old.png") << "old";
  ASSERT_TRUE(WritePng(dir + "old.png", picture));
  ASSERT_TRUE(WritePng(dir + "new.png", picture));
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  EXPECT_TRUE(ReadPng(dir + "old.png", width, height, rgb));
  // Overwriting has to give the same bytes as a new file, so nothing of the old content remains.
  EXPECT_EQ(FileText(dir + "old.png"), FileText(dir + "new.png"));

  ASSERT_EQ(std::system(("mkfifo " + dir + "fifo").c_str()), 0);
  fs::create_directory(dir + "folder");
  std::ofstream(dir + "kept") << "kept";
  // The target is relative to the link's own directory, so the link points at png-targets/kept.
  // Writing through it would change that file, which is checked below.
  fs::create_symlink("kept", dir + "link");
  // As root the test can make a device of its own, which is what a root's
  // --png /dev/full stands for; elsewhere it goes without.
  const bool device = std::system(("mknod " + dir + "full c 1 7 2>/dev/null").c_str()) == 0;
  // The kind of file has to be checked before it is opened: opening a fifo for writing waits until
  // someone reads from it, which here would hang the test.
  for (const char* name : {"fifo", "folder", "link", "full"}) {
    if (std::string(name) == "full" && !device) continue;
    EXPECT_FALSE(WritePng(dir + name, picture)) << name;
  }
  EXPECT_TRUE(fs::is_fifo(dir + "fifo"));
  EXPECT_TRUE(fs::is_directory(dir + "folder"));
  EXPECT_TRUE(fs::is_symlink(dir + "link"));
  EXPECT_EQ(FileText(dir + "kept"), "kept");
  if (device) {
    EXPECT_TRUE(fs::is_character_file(dir + "full"));
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  // A directory is listed in no fixed order, so the names are sorted first. An extra name in the
  // list would be a temporary file left behind by a write, whether refused or done.
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected = {"fifo", "folder", "kept", "link", "new.png", "old.png"};
  // Position 2 is behind "fifo" and "folder", which keeps the expected list sorted.
  if (device) expected.insert(expected.begin() + 2, "full");
  EXPECT_EQ(names, expected);
  fs::remove_all("png-targets");
}

TEST(Png, NothingToWriteIsNoFile) {
  // A framebuffer that was not filled in has no picture to write, so the call must report failure,
  // as must reading a file that does not exist.
  Framebuffer empty;
  EXPECT_FALSE(WritePng("empty.png", empty));
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgb;
  EXPECT_FALSE(ReadPng("no-such.png", w, h, rgb));
}

}  // namespace
}  // namespace vimra::platform::bgi
