/*
 * Draws BGI-style graphics into an in-memory framebuffer of one byte per pixel. InitGraph picks a
 * mode from the driver tables, loads the bitmap font and resets the shared state; after that the
 * public calls turn viewport coordinates into screen coordinates and pass them to DrawLine,
 * FillBox or Plot, which clip and end in SetPixel. Errors are left in state.lastResult until
 * GraphResult takes them. What must outlive a CloseGraph, such as user drivers, fonts and
 * character tables, sits in a second object, kept. The state is plain globals without locking, so
 * calls must not overlap between threads.
 */
#include "graphics/bgi/graphics.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <span>

#include "graphics/bgi/fonts.h"

namespace vimra::platform::bgi {

namespace {

// The number of slots in kept.userDrivers. With all of them taken, InstallUserDriver answers
// grError for a new name.
constexpr int MaxUserDrivers = 10;
// An index into VgaModes, where 2 is 640 x 480 in sixteen colours; DetectGraph falls back to it.
constexpr int VgaHighMode = 2;

// Owns a copy of the driver's name, so the string_view given to InstallUserDriver need not outlive
// the call. A null detect keeps DetectGraph from asking this driver.
struct UserDriver {
  std::string name;
  DetectRoutine detect = nullptr;
  // Set by RegisterBGIdriver. InitGraph refuses the driver with grFileNotFound while it is false.
  bool registered = false;
};

// --- drivers and modes -----------------------------------------------------------------

enum class Colours { Mono, CgaC0, CgaC1, CgaC2, CgaC3, Four, Sixteen, TwoFiftySix };

struct Mode {
  int width;
  int height;
  Colours colours;
};

// The modes of one driver. A mode number maps to modes[mode - firstMode], so for the monochrome
// EGA mode 3 is entry 0 and mode 0 is out of range.
struct DriverModes {
  int firstMode;
  std::span<const Mode> modes;
};

// The position in each of these tables is the mode number a caller passes to InitGraph, offset by
// firstMode, so reordering entries changes what existing mode numbers mean.
constexpr Mode CgaModes[] = {{320, 200, Colours::CgaC0},
                             {320, 200, Colours::CgaC1},
                             {320, 200, Colours::CgaC2},
                             {320, 200, Colours::CgaC3},
                             {640, 200, Colours::Mono}};
constexpr Mode McgaModes[] = {{320, 200, Colours::CgaC0}, {320, 200, Colours::CgaC1}, {320, 200, Colours::CgaC2},
                              {320, 200, Colours::CgaC3}, {640, 200, Colours::Mono},  {640, 480, Colours::Mono}};
constexpr Mode EgaModes[] = {{640, 200, Colours::Sixteen}, {640, 350, Colours::Sixteen}};
constexpr Mode Ega64Modes[] = {{640, 200, Colours::Sixteen}, {640, 350, Colours::Four}};
constexpr Mode EgaMonoModes[] = {{640, 350, Colours::Mono}};
constexpr Mode Ibm8514Modes[] = {{640, 480, Colours::TwoFiftySix}, {1024, 768, Colours::TwoFiftySix}};
constexpr Mode HercModes[] = {{720, 348, Colours::Mono}};
constexpr Mode Att400Modes[] = {{320, 200, Colours::CgaC0}, {320, 200, Colours::CgaC1}, {320, 200, Colours::CgaC2},
                                {320, 200, Colours::CgaC3}, {640, 200, Colours::Mono},  {640, 400, Colours::Mono}};
constexpr Mode VgaModes[] = {{640, 200, Colours::Sixteen}, {640, 350, Colours::Sixteen}, {640, 480, Colours::Sixteen}};
constexpr Mode Pc3270Modes[] = {{720, 350, Colours::Mono}};
// The RC machines' screen as their linked-in drivers present it: 640 x 250
// pixels of one bit, 40 strips of 16 pixels across.
constexpr Mode RcModes[] = {{640, 250, Colours::Mono}};

// Indexed by driver number; Detect has none.
const std::array<DriverModes, FirstUserDriver> BuiltInDrivers{{
    {0, {}},
    {0, CgaModes},
    {0, McgaModes},
    {0, EgaModes},
    {0, Ega64Modes},
    {3, EgaMonoModes},  // the monochrome EGA's mode is numbered 3
    {0, Ibm8514Modes},
    {0, HercModes},
    {0, Att400Modes},
    {0, VgaModes},
    {0, Pc3270Modes},
}};

// The images linked into the program; any other user driver would be a file.
constexpr std::array<std::string_view, 2> LinkedInDrivers{"RC50HZ", "RC60HZ"};

// The results are powers of two, which InitGraph relies on when it makes colourMask from the count
// less one. The default case covers the four CGA palettes and Four.
int ColourCount(Colours c) {
  switch (c) {
    case Colours::Mono:
      return 2;
    case Colours::Sixteen:
      return 16;
    case Colours::TwoFiftySix:
      return 256;
    default:
      return 4;
  }
}

// The base-two logarithm of the counts ColourCount gives: 2, 4, 16 and 256 become 1, 2, 4 and 8.
// This is also the number of planes per row in an image buffer.
int BitsPerPixel(int colourCount) { return colourCount == 2 ? 1 : colourCount == 4 ? 2 : colourCount == 16 ? 4 : 8; }

constexpr std::array<Rgb, 16> StandardPalette{{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// These values index StandardPalette, so the two must keep the same order: Brown is 6 and finds
// {0xAA, 0x55, 0x00}.
enum StandardColour : int {
  Black,
  Blue,
  Green,
  Cyan,
  Red,
  Magenta,
  Brown,
  LightGray,
  DarkGray,
  LightBlue,
  LightGreen,
  LightCyan,
  LightRed,
  LightMagenta,
  Yellow,
  White,
};

// Entries a mode does not set stay black from the value initialisation; that is where colour 0 of
// the Mono and CGA palettes comes from.
std::array<Rgb, 256> PaletteOf(Colours c) {
  std::array<Rgb, 256> p{};
  auto cga = [&](int a, int b, int d) {
    p[1] = StandardPalette[static_cast<std::size_t>(a)];
    p[2] = StandardPalette[static_cast<std::size_t>(b)];
    p[3] = StandardPalette[static_cast<std::size_t>(d)];
  };
  switch (c) {
    case Colours::Mono:
      p[1] = StandardPalette[White];
      break;
    case Colours::CgaC0:
      cga(LightGreen, LightRed, Yellow);
      break;
    case Colours::CgaC1:
      cga(LightCyan, LightMagenta, White);
      break;
    case Colours::CgaC2:
      cga(Green, Red, Brown);
      break;
    case Colours::CgaC3:
      cga(Cyan, Magenta, LightGray);
      break;
    case Colours::Four:
      std::copy_n(StandardPalette.begin(), 4, p.begin());
      break;
    case Colours::Sixteen:
      std::copy(StandardPalette.begin(), StandardPalette.end(), p.begin());
      break;
    case Colours::TwoFiftySix: {
      // The standard sixteen, a 6 x 6 x 6 colour cube and a ramp of 24 greys.
      std::copy(StandardPalette.begin(), StandardPalette.end(), p.begin());
      // The counter runs on through both loops and ends exactly at the table's size: 16 + 216 + 24
      // = 256.
      std::size_t i = 16;
      for (int r = 0; r < 6; ++r) {
        for (int g = 0; g < 6; ++g) {
          for (int b = 0; b < 6; ++b) {
            // Six levels in steps of 51 reach from 0 to 5 * 51 = 255, the full range of a byte.
            p[i++] = Rgb{static_cast<std::uint8_t>(51 * r), static_cast<std::uint8_t>(51 * g),
                         static_cast<std::uint8_t>(51 * b)};
          }
        }
      }
      for (int k = 0; k < 24; ++k) {
        // The ramp goes from 8 to 8 + 10 * 23 = 238, leaving out black and white, which the
        // colours before it already hold.
        const auto v = static_cast<std::uint8_t>(8 + 10 * k);
        p[i++] = Rgb{v, v, v};
      }
      break;
    }
  }
  return p;
}

// --- the state of the library -------------------------------------------------------

constexpr std::uint16_t DottedPattern = 0xCCCC;
// Patterns are read from the top bit down and repeat every 16 pixels. This one is 1111 1100 0111
// 1000: six pixels drawn, three skipped, four drawn, three skipped.
constexpr std::uint16_t CenterPattern = 0xFC78;
// 1111 1000 twice: five pixels drawn, three skipped.
constexpr std::uint16_t DashedPattern = 0xF8F8;
constexpr std::uint16_t SolidPattern = 0xFFFF;
constexpr int MaxCharSize = 10;

// Screen() and State() hand out references to this object, so their callers see later changes
// without asking again.
GraphicsState state;

// The stroked font is read when a text first asks for it after InitGraph;
// strokeResult is what reading it gave.
enum class StrokeState { NotTried, Loaded, Missing };

// What the library has read or been told once and keeps across InitGraph
// and CloseGraph.
struct Resources {
  std::array<UserDriver, MaxUserDrivers> userDrivers;
  int userDriverCount = 0;
  unsigned graphBufSize = 4096;
  fonts::BitmapGlyphs bitmapGlyphs{};
  bool bitmapGlyphsLoaded = false;
  // The upper half of bitmapGlyphs, codes 128 to 255, copied out by LoadBitmapGlyphs so that it
  // can be handed out as a table of its own.
  CharacterTable defaultUpper{};
  // Null means defaultUpper is in use. Otherwise it points to the caller's table, which is neither
  // copied nor owned here and must stay alive while it is set.
  const CharacterTable* upperTable = nullptr;
  fonts::StrokeFont strokeFont;
  StrokeState strokeState = StrokeState::NotTried;
  int strokeResult = grOk;
  RcCharacterGeneratorMemory rcGenerator{};
  bool rcGeneratorBuilt = false;
};
Resources kept;

// Wraps a colour into the mode's range instead of rejecting it: with 16 colours the mask is 15, so
// 17 becomes 1 and 16 becomes 0.
std::uint8_t Masked(int c) { return static_cast<std::uint8_t>(c & state.colourMask); }

// Records grNoInitGraph when no mode is open. It leaves lastResult alone on success, so an earlier
// error still waits for GraphResult.
bool RequireGraphics() {
  if (!state.open) state.lastResult = grNoInitGraph;
  return state.open;
}

// Must follow every change of the viewport or the screen size. The clip corners are inclusive and
// lie on the screen, which is what lets Plot and FillBox call SetPixel without a further bounds
// check.
void UpdateClip() {
  if (state.viewport.clip) {
    state.clipX1 = state.viewport.x1;
    state.clipY1 = state.viewport.y1;
    state.clipX2 = state.viewport.x2;
    state.clipY2 = state.viewport.y2;
  } else {
    state.clipX1 = 0;
    state.clipY1 = 0;
    state.clipX2 = state.screen.width - 1;
    state.clipY2 = state.screen.height - 1;
  }
}

// --- the RC character generator -----------------------------------------------------

// Where the RC machine's own character set differs from code page 865: its
// code, and the character of 865 whose picture it shows there.
constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 24> RcOwnCharacters{{
    {18, 91},   {19, 92},   {20, 93},  {21, 94},   {23, 123},  {24, 124},  {25, 125},  {26, 23},
    {27, 144},  {91, 146},  {92, 157}, {93, 143},  {94, 21},   {123, 145}, {124, 155}, {125, 134},
    {134, 147}, {143, 20},  {144, 27}, {145, 26},  {146, 24},  {147, 25},  {155, 18},  {157, 19},
}};

// The machine's character set from the 8 x 8 font in code page 865: each
// glyph's eight rows and a blank ninth, as pairs FF xx, the rest 0.
void BuildRcGenerator() {
  // Loaded apart from kept.bitmapGlyphs, which is in code page 437 order. If the font cannot be
  // read the characters come out blank, and no error is reported from here.
  fonts::BitmapGlyphs cp865{};
  if (fonts::LoadBitmapFont(fonts::BitmapFontPath(), cp865, true) != grOk) cp865.fill(0);
  // Starts as the identity and is then overridden by RcOwnCharacters. Code 91, for example, gets
  // source 146, so its rows are read from byte 146 * 8 = 1168 of the 865 font.
  std::array<std::uint8_t, 256> source{};
  for (int c = 0; c < 256; ++c) source[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c);
  for (const auto& [code, shows] : RcOwnCharacters) source[code] = shows;
  kept.rcGenerator.fill(0);
  for (int c = 0; c < 256; ++c) {
    std::uint8_t* glyph = kept.rcGenerator.data() + c * RcGlyphBytes;
    const std::uint8_t* rows = cp865.data() + source[static_cast<std::size_t>(c)] * 8;
    for (int r = 0; r < 9; ++r) {
      glyph[2 * r] = 0xFF;
      glyph[2 * r + 1] = r < 8 ? rows[r] : 0;
    }
  }
  // Set even when the font was missing, so the file is not tried again and anything a caller has
  // since written to the generator is not overwritten.
  kept.rcGeneratorBuilt = true;
}

// Reads the font from disk at each call, whatever is loaded already. On failure the glyphs are
// zeroed before the copy below, so defaultUpper turns blank too instead of keeping old or
// half-read pictures.
int LoadBitmapGlyphs() {
  const int result = fonts::LoadBitmapFont(fonts::BitmapFontPath(), kept.bitmapGlyphs);
  kept.bitmapGlyphsLoaded = result == grOk;
  if (!kept.bitmapGlyphsLoaded) kept.bitmapGlyphs.fill(0);
  std::copy(kept.bitmapGlyphs.begin() + 128 * 8, kept.bitmapGlyphs.end(), kept.defaultUpper.begin());
  return result;
}

// --- pixels -------------------------------------------------------------------------------

// Screen coordinates, already clipped.
inline void SetPixel(int x, int y, std::uint8_t c) {
  std::uint8_t& p = state.screen.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(state.screen.width) +
                                        static_cast<std::size_t>(x)];
  // The change counter moves when a pixel takes a new value, so drawing the same thing over itself
  // does not make the screen look altered.
  if (p != c) {
    p = c;
    ++state.screen.changes;
  }
}

// Takes any screen coordinates and drops those outside the clip rectangle; the way in for points
// that may lie anywhere.
inline void Plot(int x, int y, std::uint8_t c) {
  if (x >= state.clipX1 && x <= state.clipX2 && y >= state.clipY1 && y <= state.clipY2) SetPixel(x, y, c);
}

// A box in screen coordinates, corners ordered, on the screen.
void FillOnScreen(int x1, int y1, int x2, int y2, std::uint8_t c) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) SetPixel(x, y, c);
  }
}

// The same, clipped here.
void FillBox(int x1, int y1, int x2, int y2, std::uint8_t c) {
  // A box wholly outside the clip rectangle ends up with a first corner beyond its second and
  // draws nothing. With clipX2 at 99, a box from 120 to 130 becomes 120 to 99.
  FillOnScreen(std::max(x1, state.clipX1), std::max(y1, state.clipY1), std::min(x2, state.clipX2),
               std::min(y2, state.clipY2), c);
}

// Bresenham between two screen points. A line covers the same pixels
// whichever end it is drawn from (so that drawing it again in the background
// colour erases it exactly); the pattern starts at (x1, y1), its top bit
// first. Only the steps whose major coordinate lies inside the clip rectangle
// are walked, so a line running far off the screen costs no more than one
// across it.
void DrawLine(int x1, int y1, int x2, int y2, std::uint8_t c, std::uint16_t pattern, int thickness) {
  // The longer axis is the one walked, one pixel per step, and the other follows by the error
  // term. The differences are taken in long long because that of two ints may not fit an int.
  const bool xMajor = std::abs(static_cast<long long>(x2) - x1) >= std::abs(static_cast<long long>(y2) - y1);
  int major1 = xMajor ? x1 : y1, minor1 = xMajor ? y1 : x1;
  int major2 = xMajor ? x2 : y2, minor2 = xMajor ? y2 : x2;
  // Always walking towards the larger major coordinate is what makes both drawing directions round
  // alike and cover the same pixels.
  const bool reversed = major2 < major1;
  if (reversed) {
    std::swap(major1, major2);
    std::swap(minor1, minor2);
  }
  const long long d = static_cast<long long>(major2) - major1;
  const long long e = std::abs(static_cast<long long>(minor2) - minor1);
  const int minorStep = minor2 >= minor1 ? 1 : -1;
  // Starting the error at half the length rounds to the nearest minor coordinate. From (0, 0) to
  // (5, 2), d is 5, e is 2 and half is 2, and the y values come out as 0, 0, 1, 1, 2, 2.
  const long long half = d / 2;
  const int low = xMajor ? state.clipX1 : state.clipY1;
  const int high = xMajor ? state.clipX2 : state.clipY2;
  // The steps from first to last are those inside the clip rectangle along the major axis. The
  // minor axis is not limited here; Plot tests it for each pixel.
  const long long first = std::max(0LL, static_cast<long long>(low) - major1);
  const long long last = std::min(d, static_cast<long long>(high) - major1);
  if (first > last) return;
  // The minor offset after i steps is the number of times the error term
  // fell below zero: ceil((i e - half) / d), never negative.
  long long minorOffset = d == 0 ? 0 : (first * e - half + d - 1) / d;
  // Sets the error to what the loop would hold had it walked from step 0. In the line from (0, 0)
  // to (5, 2) with first = 2, the offset is (4 - 2 + 4) / 5 = 1 and the error 2 - 4 + 5 = 3, as in
  // the full walk.
  long long error = half - first * e + minorOffset * d;
  // A thick line is three pixels wide, counted across the minor axis: one on either side of the
  // thin line.
  const int spread = thickness == ThickWidth ? 1 : 0;
  for (long long i = first; i <= last; ++i) {
    // The walk may run against the direction the caller gave, so the pattern position is counted
    // from (x1, y1) here. It also counts steps cut off by clipping, so a pattern does not shift
    // when a line is partly hidden.
    const long long along = reversed ? d - i : i;
    if (pattern & (0x8000u >> (along & 15))) {
      const int major = major1 + static_cast<int>(i);
      const int minor = minor1 + minorStep * static_cast<int>(minorOffset);
      for (int o = -spread; o <= spread; ++o) {
        if (xMajor) {
          Plot(major, minor + o, c);
        } else {
          Plot(minor + o, major, c);
        }
      }
    }
    error -= e;
    if (error < 0) {
      minorOffset += 1;
      error += d;
    }
  }
}

// --- text ----------------------------------------------------------------------------------

bool UsingStrokeFont() { return state.text.font == TriplexFont && kept.strokeState == StrokeState::Loaded; }

// The RC cell takes the leftmost seven of a glyph row's eight bits, so neighbouring characters
// stand closer than the 8 x 8 font's pictures are wide.
constexpr int RcCellWidth = 7;
constexpr int RcCellHeight = 10;

int BitmapCellWidth() { return state.rcText ? RcCellWidth : 8; }
int BitmapCellHeight() { return state.rcText ? RcCellHeight : 8; }

// Row r of a glyph, the leftmost pixel in the top bit.
unsigned GlyphRow(unsigned char code, int r);

// Codes below 128 come from the loaded font whatever table is set; the upper half follows
// SetUpperCharacterTable. Code 130 is read from byte (130 - 128) * 8 = 16 of that table.
const std::uint8_t* GlyphRows(unsigned char code) {
  if (code < 128) return kept.bitmapGlyphs.data() + code * 8;
  const CharacterTable& upper = kept.upperTable ? *kept.upperTable : kept.defaultUpper;
  return upper.data() + (code - 128) * 8;
}

int StrokeWidthUnits(std::string_view s) {
  int units = 0;
  // The cast matters where char is signed: a letter above 127 would otherwise give a negative
  // index.
  for (char ch : s) units += kept.strokeFont.glyphs[static_cast<unsigned char>(ch)].width;
  return units;
}

// Font units to pixels at the text size, to the nearest pixel.
inline int Scaled(int units) { return (units * state.text.charSize + 2) / 4; }

// Where a text's cell starts, in screen coordinates, and how it lies.
struct Placement {
  int left, top, width, height;
  bool vertical;
};

// Relies on the text style being set already, since the size comes from TextWidth and TextHeight.
// For vertical text the two are exchanged, so that width and height always describe the box on the
// screen.
Placement PlaceText(int x, int y, std::string_view s) {
  const int w = TextWidth(s);
  const int h = TextHeight(s);
  Placement p{};
  p.vertical = state.text.direction == VertDir;
  p.width = p.vertical ? h : w;
  p.height = p.vertical ? w : h;
  // A horiz of 0, 1 or 2 moves the box left by none, half or all of its width; a vert of 0, 1 or 2
  // puts its bottom, middle or top at y. A 16 x 8 text at (100, 50) with horiz 1 and vert 2 starts
  // at (92, 50), and with vert 0 at (92, 42).
  p.left = state.viewport.x1 + x - (p.width * state.text.horiz) / 2;
  p.top = state.viewport.y1 + y - p.height + (p.height * state.text.vert) / 2;
  return p;
}

unsigned GlyphRow(unsigned char code, int r) {
  if (state.rcText) {
    // The generator is built at the first row asked for, so a program that never draws RC text
    // does not pay for reading the font again.
    if (!kept.rcGeneratorBuilt) BuildRcGenerator();
    // Rows are stored as byte pairs with the picture in the second byte, hence the 2 * r + 1.
    return r < 16 ? kept.rcGenerator[static_cast<std::size_t>(code * RcGlyphBytes + 2 * r + 1)] : 0u;
  }
  return GlyphRows(code)[r];
}

// Paints the set pixels alone and leaves the background between them as it was. Each font pixel
// becomes a square of size by size screen pixels.
void DrawBitmapText(const Placement& p, std::string_view s) {
  const int size = state.text.charSize;
  const int width = BitmapCellWidth();
  const int height = BitmapCellHeight();
  const int cell = width * size;
  for (std::size_t n = 0; n < s.size(); ++n) {
    const unsigned char code = static_cast<unsigned char>(s[n]);
    for (int r = 0; r < height; ++r) {
      const unsigned bits = GlyphRow(code, r);
      if (bits == 0) continue;
      for (int col = 0; col < width; ++col) {
        if (!(bits & (0x80u >> col))) continue;
        int bx, by;
        // Vertical text reads upwards: the glyph is turned a quarter to the left, its rows running
        // right and its columns up from the bottom of the box. The col + 1 gives the top edge of
        // the square: at size 2 in a box 16 high, column 0 starts at row 14 and fills rows 14 and
        // 15.
        if (p.vertical) {
          bx = p.left + r * size;
          by = p.top + p.height - static_cast<int>(n) * cell - (col + 1) * size;
        } else {
          bx = p.left + static_cast<int>(n) * cell + col * size;
          by = p.top + r * size;
        }
        if (size == 1) {
          Plot(bx, by, state.colour);
        } else {
          FillBox(bx, by, bx + size - 1, by + size - 1, state.colour);
        }
      }
    }
  }
}

// The strokes are thin and solid whatever the line style: that is for lines.
void DrawStrokeText(const Placement& p, std::string_view s) {
  int pen = 0;
  for (char ch : s) {
    const fonts::StrokeGlyph& g = kept.strokeFont.glyphs[static_cast<unsigned char>(ch)];
    int lastX = 0, lastY = 0;
    for (std::uint32_t k = 0; k < g.count; ++k) {
      const fonts::StrokePoint& point = kept.strokeFont.points[g.first + k];
      // The pen is kept in font units and scaled together with the point, so rounding does not add
      // up along a text. At size 1 two glyphs of 21 units end at (42 + 2) / 4 = 11, where two
      // widths rounded apart would give 10.
      const int along = Scaled(pen + point.x);
      const int across = Scaled(point.y);
      const int px = p.vertical ? p.left + across : p.left + along;
      const int py = p.vertical ? p.top + p.height - 1 - along : p.top + across;
      if (point.draw) DrawLine(lastX, lastY, px, py, state.colour, SolidPattern, NormWidth);
      // Remembered for moves as well as for drawn points, since the next line starts from wherever
      // the pen was last put.
      lastX = px;
      lastY = py;
    }
    pen += g.width;
  }
}

// --- images -------------------------------------------------------------------------------

constexpr unsigned ImageHeader = 4;
// Images of this many bytes or more are reported by ImageSize as 0.
constexpr unsigned long ImageLimit = 65536;

// Rows are padded to whole bytes in each plane. A 10 x 10 image in sixteen colours takes 4 planes
// of 2 bytes per row, so 4 + 8 * 10 = 84 bytes.
unsigned long ImageBytes(int width, int height) {
  const unsigned long rowBytes =
      static_cast<unsigned long>(state.bitsPerPixel) * ((static_cast<unsigned long>(width) + 7) / 8);
  return ImageHeader + rowBytes * static_cast<unsigned long>(height);
}

}  // namespace

// --- drivers, detection, start and end ----------------------------------------

int InstallUserDriver(std::string_view name, DetectRoutine detect) {
  for (int i = 0; i < kept.userDriverCount; ++i) {
    if (kept.userDrivers[static_cast<std::size_t>(i)].name == name) {
      // Installing a known name again replaces its detection routine but keeps its number and its
      // registration, so numbers already handed out stay good.
      kept.userDrivers[static_cast<std::size_t>(i)].detect = detect;
      return FirstUserDriver + i;
    }
  }
  if (kept.userDriverCount == MaxUserDrivers) return grError;
  kept.userDrivers[static_cast<std::size_t>(kept.userDriverCount)] = UserDriver{std::string(name), detect, false};
  return FirstUserDriver + kept.userDriverCount++;
}

// The name must have been installed first, or the answer is grInvalidDriver. Whether a driver of
// that name is really linked in is not checked until InitGraph.
int RegisterBGIdriver(std::string_view name) {
  for (int i = 0; i < kept.userDriverCount; ++i) {
    if (kept.userDrivers[static_cast<std::size_t>(i)].name == name) {
      kept.userDrivers[static_cast<std::size_t>(i)].registered = true;
      return FirstUserDriver + i;
    }
  }
  return grInvalidDriver;
}

void SetGraphBufSize(unsigned size) { kept.graphBufSize = size; }

// Asks the user drivers in the order they were installed. The first answer of 0 or more wins and
// is taken as the mode; a negative answer means not found. InitGraph still checks the mode.
void DetectGraph(int& driver, int& mode) {
  for (int i = 0; i < kept.userDriverCount; ++i) {
    const UserDriver& user = kept.userDrivers[static_cast<std::size_t>(i)];
    if (!user.detect) continue;
    const int answer = user.detect();
    if (answer >= 0) {
      driver = FirstUserDriver + i;
      mode = answer;
      return;
    }
  }
  driver = VGA;
  mode = VgaHighMode;
}

// Numbers handed out before this call are no longer accepted: InitGraph answers grInvalidDriver
// for them until enough drivers are installed again.
void ResetUserDrivers() {
  kept.userDrivers = {};
  kept.userDriverCount = 0;
}

// Both arguments are read and may be written: Detect is replaced by the driver and mode found, and
// a failure puts the error code in driver as well as in lastResult. The new state is written only
// after the driver, the mode and the bitmap font have been accepted.
void InitGraph(int& driver, int& mode, std::string_view /*driverPath*/) {
  if (driver == Detect) DetectGraph(driver, mode);
  bool rcDriver = false;
  // A failed start leaves no graphics behind, whatever was open before.
  auto fail = [&](int code) {
    CloseGraph();
    state.lastResult = code;
    driver = code;
  };

  DriverModes modes{0, {}};
  if (driver > Detect && driver < FirstUserDriver) {
    modes = BuiltInDrivers[static_cast<std::size_t>(driver)];
  } else if (driver >= FirstUserDriver && driver < FirstUserDriver + kept.userDriverCount) {
    const UserDriver& user = kept.userDrivers[static_cast<std::size_t>(driver - FirstUserDriver)];
    // Not linked in, it would have to be loaded from a file, and there are
    // none.
    if (!user.registered) return fail(grFileNotFound);
    if (std::find(LinkedInDrivers.begin(), LinkedInDrivers.end(), user.name) == LinkedInDrivers.end()) {
      return fail(grInvalidDriver);
    }
    modes = DriverModes{0, RcModes};
    rcDriver = true;
  } else {
    return fail(grInvalidDriver);
  }
  if (mode < modes.firstMode || mode >= modes.firstMode + static_cast<int>(modes.modes.size())) {
    return fail(grInvalidMode);
  }
  // The index is within the table because the range check above has passed. For the monochrome
  // EGA, mode 3 gives index 0.
  const Mode& m = modes.modes[static_cast<std::size_t>(mode - modes.firstMode)];

  // Text in the default font must work in an open mode, so a missing or bad font file fails the
  // whole start.
  if (const int fontResult = LoadBitmapGlyphs(); fontResult != grOk) return fail(fontResult);
  state.rcText = rcDriver;
  // Makes the next request for the stroked font read its file again, even if it was missing
  // before.
  kept.strokeState = StrokeState::NotTried;

  const int colourCount = ColourCount(m.colours);
  state.screen.width = m.width;
  state.screen.height = m.height;
  state.screen.pixels.assign(static_cast<std::size_t>(m.width) * static_cast<std::size_t>(m.height), 0);
  state.screen.palette = PaletteOf(m.colours);
  state.screen.maxColour = colourCount - 1;
  // A pixel's width over its height on a 4:3 screen: 1.0 for 640 x 480, and 800 / 960, about 0.83,
  // for 320 x 200.
  state.screen.pixelAspect = (4.0 * m.height) / (3.0 * m.width);
  // The assign above does not go through SetPixel, so the change has to be counted here.
  ++state.screen.changes;
  state.bitsPerPixel = BitsPerPixel(colourCount);
  // Count less one, with all the low bits set: 15 for sixteen colours. It serves below as the
  // first drawing and fill colour too, the highest of the mode.
  state.colourMask = static_cast<std::uint8_t>(colourCount - 1);
  state.open = true;

  state.viewport = ViewPortType{0, 0, m.width - 1, m.height - 1, true};
  // Needs both the viewport and the screen size set above.
  UpdateClip();
  state.currentX = state.currentY = 0;
  state.colour = state.colourMask;
  state.bkColour = 0;
  state.fillPattern = SolidFill;
  state.fillColour = state.colourMask;
  state.linePattern = SolidPattern;
  state.lineThickness = NormWidth;
  state.text = TextSettingsType{DefaultFont, HorizDir, 1, LeftText, TopText};
  state.lastResult = grOk;
}

// Does nothing when no mode is open, so it can be called twice. It leaves lastResult alone, and
// installed drivers and the upper character table survive it.
void CloseGraph() {
  if (!state.open) return;
  state.open = false;
  state.screen.width = state.screen.height = 0;
  state.screen.pixels.clear();
  ++state.screen.changes;
  kept.strokeState = StrokeState::NotTried;
}

// Reading the result clears it, so a caller that needs it twice must store it. An error stays
// until it is read here, replaced by a later one, or reset by a successful InitGraph.
int GraphResult() {
  const int result = state.lastResult;
  state.lastResult = grOk;
  return result;
}

std::string GraphErrorMsg(int code) {
  switch (code) {
    case grOk:
      return "Ingen fejl";
    case grNoInitGraph:
      return "Grafikken er ikke startet";
    case grNotDetected:
      return "Der er ikke fundet noget grafikkort";
    case grFileNotFound:
      return "Driverfilen findes ikke";
    case grInvalidDriver:
      return "Ugyldig driverfil";
    case grNoLoadMem:
      return "For lidt lager til driveren";
    case grNoScanMem:
      return "For lidt lager til at udfylde (scan)";
    case grNoFloodMem:
      return "For lidt lager til at udfylde (flood)";
    case grFontNotFound:
      return "Skriftfilen findes ikke";
    case grNoFontMem:
      return "For lidt lager til skriften";
    case grInvalidMode:
      return "Ugyldig grafiktilstand for den valgte driver";
    case grError:
      return "Grafikfejl";
    case grIOerror:
      // The escape is one byte, the æ of code page 865 (code 145), so this text is not UTF-8.
      return "Ind- eller udl\x91sningsfejl i grafikken";
    case grInvalidFont:
      return "Ugyldig skriftfil";
    case grInvalidFontNum:
      return "Ugyldigt skriftnummer";
    case grInvalidDeviceNum:
      return "Ugyldigt enhedsnummer";
    case grInvalidVersion:
      return "Ugyldigt versionsnummer";
    default:
      return "Grafikfejl (" + std::to_string(code) + ")";
  }
}

// --- the screen -----------------------------------------------------------------

const Framebuffer& Screen() { return state.screen; }
const GraphicsState& State() { return state; }

// Coordinates count from 0, so 639 is the answer in a mode 640 wide; after CloseGraph it is -1.
int GetMaxX() { return state.screen.width - 1; }
int GetMaxY() { return state.screen.height - 1; }
int GetMaxColor() { return state.screen.maxColour; }

// --- viewport, colours and styles ---------------------------------------------

void SetViewPort(int x1, int y1, int x2, int y2, bool clip) {
  if (!RequireGraphics()) return;
  // The corners are inclusive and must be ordered and on the screen; they are not swapped or cut
  // to fit. A refused call leaves the old viewport in place. UpdateClip and ClearViewPort count on
  // this check.
  if (x1 < 0 || y1 < 0 || x2 >= state.screen.width || y2 >= state.screen.height || x1 > x2 || y1 > y2) {
    state.lastResult = grError;
    return;
  }
  state.viewport = ViewPortType{x1, y1, x2, y2, clip};
  UpdateClip();
  state.currentX = state.currentY = 0;
}

void GetViewSettings(ViewPortType& vp) { vp = state.viewport; }

void ClearViewPort() {
  if (!RequireGraphics()) return;
  // The whole viewport, whether drawing clips to it or not.
  FillOnScreen(state.viewport.x1, state.viewport.y1, state.viewport.x2, state.viewport.y2, state.bkColour);
  state.currentX = state.currentY = 0;
}

int GetX() { return state.currentX; }
int GetY() { return state.currentY; }

// Stores the masked colour, so GetColor may return another number than was set: 17 comes back as 1
// in sixteen colours.
void SetColor(int c) { state.colour = Masked(c); }
int GetColor() { return state.colour; }
void SetBkColor(int c) { state.bkColour = Masked(c); }
int GetBkColor() { return state.bkColour; }

void SetFillStyle(int pattern, int c) {
  // Other patterns are refused with grError, and both the old pattern and the old colour stay.
  if (pattern != EmptyFill && pattern != SolidFill) {
    state.lastResult = grError;
    return;
  }
  state.fillPattern = pattern;
  state.fillColour = Masked(c);
}

void SetLineStyle(int style, std::uint16_t pattern, int thickness) {
  // Indexed by the style number, so the order must follow the style constants. UserBitLn has no
  // entry, as it takes the caller's pattern instead.
  static constexpr std::array<std::uint16_t, 4> Patterns{SolidPattern, DottedPattern, CenterPattern, DashedPattern};
  if (style < SolidLn || style > UserBitLn || (thickness != NormWidth && thickness != ThickWidth)) {
    state.lastResult = grError;
    return;
  }
  state.linePattern = style == UserBitLn ? pattern : Patterns[static_cast<std::size_t>(style)];
  state.lineThickness = thickness;
}

// --- drawing ----------------------------------------------------------------------

void PutPixel(int x, int y, int c) {
  if (!RequireGraphics()) return;
  // Coordinates are relative to the viewport, and points outside the clip rectangle are dropped
  // without an error.
  Plot(state.viewport.x1 + x, state.viewport.y1 + y, Masked(c));
}

// Reads 16 pixels with the leftmost in the top bit; any colour but 0 counts as a set bit. It goes
// by screen position, not the viewport, and answers 0 for a place off the screen without setting
// lastResult: strip 40 on a screen 640 wide starts at x = 640.
std::uint16_t GetVideoWord(int strip, int row) {
  if (!state.open || strip < 0 || row < 0 || row >= state.screen.height) return 0;
  std::uint16_t word = 0;
  for (int bit = 0; bit < 16; ++bit) {
    const int x = strip * 16 + bit;
    if (x >= state.screen.width) break;
    const std::uint8_t p =
        state.screen.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(state.screen.width) +
                            static_cast<std::size_t>(x)];
    if (p != 0) word = static_cast<std::uint16_t>(word | (0x8000u >> bit));
  }
  return word;
}

// The counterpart of GetVideoWord: it writes colour 1 or 0 to all 16 pixels, past viewport and
// clipping. Going through SetPixel keeps the change counter right.
void PutVideoWord(int strip, int row, std::uint16_t word) {
  if (!state.open || strip < 0 || row < 0 || row >= state.screen.height) return;
  for (int bit = 0; bit < 16; ++bit) {
    const int x = strip * 16 + bit;
    if (x >= state.screen.width) break;
    SetPixel(x, row, (word & (0x8000u >> bit)) ? 1 : 0);
  }
}

// The screen under the point, whether the viewport clips there or not.
int GetPixel(int x, int y) {
  const int sx = state.viewport.x1 + x;
  const int sy = state.viewport.y1 + y;
  if (!state.open || sx < 0 || sy < 0 || sx >= state.screen.width || sy >= state.screen.height) return 0;
  return state.screen.pixels[static_cast<std::size_t>(sy) * static_cast<std::size_t>(state.screen.width) +
                             static_cast<std::size_t>(sx)];
}

void Line(int x1, int y1, int x2, int y2) {
  if (!RequireGraphics()) return;
  DrawLine(state.viewport.x1 + x1, state.viewport.y1 + y1, state.viewport.x1 + x2, state.viewport.y1 + y2, state.colour,
           state.linePattern, state.lineThickness);
}

// Goes round from corner to corner, each side starting where the last one ended. The line pattern
// starts afresh at each corner, because every Line call counts it from its own first point.
void Rectangle(int x1, int y1, int x2, int y2) {
  Line(x1, y1, x2, y1);
  Line(x2, y1, x2, y2);
  Line(x2, y2, x1, y2);
  Line(x1, y2, x1, y1);
}

void Bar(int x1, int y1, int x2, int y2) {
  if (!RequireGraphics()) return;
  // FillBox expects ordered corners and would draw nothing otherwise.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  FillBox(state.viewport.x1 + x1, state.viewport.y1 + y1, state.viewport.x1 + x2, state.viewport.y1 + y2,
          state.fillPattern == EmptyFill ? state.bkColour : state.fillColour);
}

// --- text -----------------------------------------------------------------------

void SetTextJustify(int horiz, int vert) {
  // PlaceText multiplies by these numbers, so a value out of range would throw the text off its
  // place.
  if (horiz < LeftText || horiz > RightText || vert < BottomText || vert > TopText) {
    state.lastResult = grError;
    return;
  }
  state.text.horiz = horiz;
  state.text.vert = vert;
}

// Direction and size take effect even when the font cannot be had; the text then falls back to the
// default font and lastResult tells why.
void SetTextStyle(int font, int direction, int charSize) {
  if (direction != HorizDir && direction != VertDir) {
    state.lastResult = grError;
    return;
  }
  state.text.direction = direction;
  // Sizes outside 1 to 10 are drawn in without an error: 0 becomes 1 and 25 becomes 10.
  state.text.charSize = std::clamp(charSize, 1, MaxCharSize);
  state.text.font = DefaultFont;
  if (font == DefaultFont) return;
  if (font != TriplexFont) {
    state.lastResult = grInvalidFontNum;
    return;
  }
  // The file is tried once per InitGraph. After a failure further requests do not touch the disk
  // but report the same kept.strokeResult again.
  if (kept.strokeState == StrokeState::NotTried) {
    kept.strokeResult = fonts::LoadStrokeFont(fonts::StrokeFontPath(), kept.strokeFont);
    kept.strokeState = kept.strokeResult == grOk ? StrokeState::Loaded : StrokeState::Missing;
  }
  if (kept.strokeState == StrokeState::Loaded) {
    state.text.font = TriplexFont;
  } else {
    state.lastResult = kept.strokeResult;
  }
}

void GetTextSettings(TextSettingsType& settings) { settings = state.text; }

// Empty text is not an error and draws nothing. Placement and drawing both ask UsingStrokeFont, so
// the box is measured in the font that is drawn.
void OutTextXY(int x, int y, std::string_view s) {
  if (!RequireGraphics() || s.empty()) return;
  const Placement p = PlaceText(x, y, s);
  if (UsingStrokeFont()) {
    DrawStrokeText(p, s);
  } else {
    DrawBitmapText(p, s);
  }
}

int TextWidth(std::string_view s) {
  // The units are summed before scaling, as in DrawStrokeText, so the measured width agrees with
  // where the pen ends.
  if (UsingStrokeFont()) return Scaled(StrokeWidthUnits(s));
  // Three characters at size 2 take 8 * 2 * 3 = 48 pixels, or 42 in the RC cell.
  return BitmapCellWidth() * state.text.charSize * static_cast<int>(s.size());
}

int TextHeight(std::string_view /*s*/) {
  // Points lie from 0 to CellUnits inclusive, which takes one row more than the scaled height: at
  // size 1, 34 / 4 = 8 and so 9 rows.
  if (UsingStrokeFont()) return Scaled(fonts::StrokeFont::CellUnits) + 1;
  return BitmapCellHeight() * state.text.charSize;
}

// Hands out the live memory, so what a caller writes there shows in RC text drawn afterwards. It
// is built before it is returned, or the first GlyphRow would overwrite those changes.
RcCharacterGeneratorMemory& RcCharacterGenerator() {
  if (!kept.rcGeneratorBuilt) BuildRcGenerator();
  return kept.rcGenerator;
}

// Works before InitGraph as well, by loading the font on demand. A failed load leaves a blank
// default table and sets no lastResult.
const CharacterTable* UpperCharacterTable() {
  if (!kept.bitmapGlyphsLoaded) LoadBitmapGlyphs();
  return kept.upperTable ? kept.upperTable : &kept.defaultUpper;
}

void SetUpperCharacterTable(const CharacterTable* table) {
  // Being given back the default table is stored as null, so a pointer saved from
  // UpperCharacterTable can be set again to restore the default. The change shows in text drawn
  // later, not in what is on the screen.
  kept.upperTable = table == &kept.defaultUpper ? nullptr : table;
}

// --- images -----------------------------------------------------------------------

// The layout: width and height as two little-endian 16-bit words, then each
// row as bitsPerPixel planes of (width + 7) / 8 bytes, the lowest plane
// first, the leftmost pixel in the top bit.
unsigned ImageSize(int x1, int y1, int x2, int y2) {
  // The corners are inclusive and may come in either order. A whole 640 x 480 screen in sixteen
  // colours needs 4 + 320 * 480 = 153604 bytes, over the limit, and gives 0.
  const unsigned long bytes = ImageBytes(std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1);
  return bytes >= ImageLimit ? 0 : static_cast<unsigned>(bytes);
}

// The caller's buffer must have room for what ImageSize gives for the same corners; nothing here
// checks it. Points off the screen are stored as colour 0.
void GetImage(int x1, int y1, int x2, int y2, void* buffer) {
  if (!RequireGraphics()) return;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const int width = x2 - x1 + 1;
  const int height = y2 - y1 + 1;
  auto* out = static_cast<std::uint8_t*>(buffer);
  out[0] = static_cast<std::uint8_t>(width & 0xFF);
  out[1] = static_cast<std::uint8_t>((width >> 8) & 0xFF);
  out[2] = static_cast<std::uint8_t>(height & 0xFF);
  out[3] = static_cast<std::uint8_t>((height >> 8) & 0xFF);
  const std::size_t planeBytes = (static_cast<std::size_t>(width) + 7) / 8;
  std::uint8_t* row = out + ImageHeader;
  for (int y = 0; y < height; ++y) {
    // The bits are or-ed in below, so a row must start at zero or old buffer contents would show
    // through.
    std::memset(row, 0, planeBytes * static_cast<std::size_t>(state.bitsPerPixel));
    for (int x = 0; x < width; ++x) {
      const int value = GetPixel(x1 + x, y1 + y);
      const auto bit = static_cast<std::uint8_t>(0x80u >> (x & 7));
      for (int plane = 0; plane < state.bitsPerPixel; ++plane) {
        // Spreads the colour over the planes, one bit in each: colour 5 sets the pixel's bit in
        // planes 0 and 2.
        if (value & (1 << plane))
          row[static_cast<std::size_t>(plane) * planeBytes + static_cast<std::size_t>(x >> 3)] |= bit;
      }
    }
    row += planeBytes * static_cast<std::size_t>(state.bitsPerPixel);
  }
}

// The buffer holds the size but not the number of planes, so the image must come from a mode with
// the same bitsPerPixel. Modes other than CopyPut are refused before the buffer is read.
void PutImage(int x, int y, const void* buffer, int mode) {
  if (!RequireGraphics()) return;
  if (mode != CopyPut) {
    state.lastResult = grError;
    return;
  }
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  const int width = in[0] | in[1] << 8;
  const int height = in[2] | in[3] << 8;
  const std::size_t planeBytes = (static_cast<std::size_t>(width) + 7) / 8;
  const std::uint8_t* row = in + ImageHeader;
  const int left = state.viewport.x1 + x;
  const int top = state.viewport.y1 + y;
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      const auto bit = static_cast<std::uint8_t>(0x80u >> (i & 7));
      int value = 0;
      for (int plane = 0; plane < state.bitsPerPixel; ++plane) {
        // The reverse of the split in GetImage. In an image 10 wide planeBytes is 2, and pixel 9
        // is the bit 0x40 in the second byte of each plane.
        if (row[static_cast<std::size_t>(plane) * planeBytes + static_cast<std::size_t>(i >> 3)] & bit) {
          value |= 1 << plane;
        }
      }
      // An image may hang over the edge of the clip rectangle; the hidden part is dropped pixel by
      // pixel while the row pointer still steps through the whole buffer.
      Plot(left + i, top + j, static_cast<std::uint8_t>(value));
    }
    row += planeBytes * static_cast<std::size_t>(state.bitsPerPixel);
  }
}

}  // namespace vimra::platform::bgi
