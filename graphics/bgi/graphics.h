// The graphics library the screen is drawn with: drivers and modes, the
// indexed framebuffer, viewports with clipping, lines, boxes, pixels, text in
// the 8 x 8 font and the stroked font, and saved images.
//
// Coordinates are pixels relative to the current viewport unless said
// otherwise; everything is clipped to the viewport when clipping is on.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vimra::platform::bgi {

// Driver numbers in the library's numbering; user drivers follow them.
enum GraphDriverNumber : int {
  Detect = 0,
  CGA = 1,
  MCGA = 2,
  EGA = 3,
  EGA64 = 4,
  EGAMono = 5,
  IBM8514 = 6,
  HercMono = 7,
  ATT400 = 8,
  VGA = 9,
  PC3270 = 10,
  FirstUserDriver = 11,
};

enum GraphErrorCode : int {
  grOk = 0,
  grNoInitGraph = -1,
  grNotDetected = -2,
  grFileNotFound = -3,
  grInvalidDriver = -4,
  grNoLoadMem = -5,
  grNoScanMem = -6,
  grNoFloodMem = -7,
  grFontNotFound = -8,
  grNoFontMem = -9,
  grInvalidMode = -10,
  grError = -11,
  grIOerror = -12,
  grInvalidFont = -13,
  grInvalidFontNum = -14,
  grInvalidDeviceNum = -15,
  grInvalidVersion = -18,
};

// --- drivers, detection, start and end ----------------------------------------

// A user driver's detection routine: a mode number when the hardware is
// there, a negative error code when not.
using DetectRoutine = int (*)();

// Registers a driver by name; returns its driver number, or grError when the
// table of user drivers is full.
int InstallUserDriver(std::string_view name, DetectRoutine detect);
// Registers the linked-in image of a driver; returns its driver number or a
// negative code when no driver of that name is installed.
int RegisterBGIdriver(std::string_view name);
void SetGraphBufSize(unsigned size);

// What the hardware is: the first user driver whose detection answers a mode,
// else a PC's VGA in its high-resolution mode.
void DetectGraph(int& driver, int& mode);

// Forgets the user drivers (tests).
void ResetUserDrivers();

// Opens the graphics screen in the driver's mode (driver Detect: detection
// first, and driver and mode are set to what was found). The result is read
// with GraphResult; on failure nothing is open and the driver is set to the
// error code, as the library has always done. The 8 x 8 font is read here; a
// missing one fails with grFontNotFound. driverPath is where driver files
// would be looked for; the drivers here are all built in, and of the user
// drivers those registered as "RC50HZ" and "RC60HZ" (640 x 250, two colours).
void InitGraph(int& driver, int& mode, std::string_view driverPath);
// Back to no graphics: Screen() becomes an empty 0 x 0 picture.
void CloseGraph();
// The code of the last operation that can fail, reset to grOk when read.
int GraphResult();
// The text of a code, in Danish (code page 865).
std::string GraphErrorMsg(int code);

// --- the screen -----------------------------------------------------------------

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

// The picture the display shows: one colour number per pixel, row by row.
struct Framebuffer {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  // 256 entries for the 8514's modes; the others use the first maxColour + 1.
  std::array<Rgb, 256> palette{};
  int maxColour = 15;
  // The width of a pixel over its height when the picture fills a 4:3 screen.
  double pixelAspect = 1.0;
  // Counts every change of the pixels, so that a display can tell whether
  // there is anything new to show.
  std::uint64_t changes = 0;
};
const Framebuffer& Screen();

int GetMaxX();
int GetMaxY();
int GetMaxColor();

// --- viewport, colours and styles ---------------------------------------------

struct ViewPortType {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool clip = true;
};
// Screen coordinates; the origin of later drawing moves to (x1, y1).
void SetViewPort(int x1, int y1, int x2, int y2, bool clip);
void GetViewSettings(ViewPortType& viewport);
// Fills the viewport with the background colour.
void ClearViewPort();
// The current position, relative to the viewport; setting the viewport and
// clearing it move it to (0, 0).
int GetX();
int GetY();

// Colours beyond the mode are reduced to it by their low bits, as the
// hardware would; the background colour is a colour number, not a palette
// change.
void SetColor(int colour);
int GetColor();
void SetBkColor(int colour);
int GetBkColor();

enum FillPattern : int { EmptyFill = 0, SolidFill = 1 };
void SetFillStyle(int pattern, int colour);

enum LineStyle : int { SolidLn = 0, DottedLn = 1, CenterLn = 2, DashedLn = 3, UserBitLn = 4 };
enum LineThickness : int { NormWidth = 1, ThickWidth = 3 };
void SetLineStyle(int style, std::uint16_t pattern, int thickness);

// --- drawing ----------------------------------------------------------------------

void PutPixel(int x, int y, int colour);
// The screen's pixel under the point, clipping or not; 0 off the screen.
int GetPixel(int x, int y);
// The same pixels whichever end comes first; the line style's 16-bit pattern
// runs from (x1, y1), a bit per pixel, the top bit first. Thick lines are the
// line three times, one pixel either side across its major axis.
void Line(int x1, int y1, int x2, int y2);
void Rectangle(int x1, int y1, int x2, int y2);
// A filled box in the fill style, without a border.
void Bar(int x1, int y1, int x2, int y2);

// --- text -----------------------------------------------------------------------

enum Font : int { DefaultFont = 0, TriplexFont = 1 };
enum Direction : int { HorizDir = 0, VertDir = 1 };
enum Justification : int { LeftText = 0, CenterText = 1, RightText = 2, BottomText = 0, TopText = 2 };

struct TextSettingsType {
  int font = DefaultFont;
  int direction = HorizDir;
  int charSize = 1;
  int horiz = LeftText;
  int vert = TopText;
};
void SetTextJustify(int horiz, int vert);
void SetTextStyle(int font, int direction, int charSize);
void GetTextSettings(TextSettingsType& settings);
// Text is cp865 bytes; characters 128-255 of the 8 x 8 font come from the
// character table below. With w = TextWidth and h = TextHeight and the
// justification jh, jv (0, 1, 2), the text fills the cell whose left column is
// x - (w * jh) div 2 and whose top row is y - h + (h * jv) div 2: left/bottom
// text covers x .. x + w - 1 and y - h .. y - 1, so the box the windows erase
// before writing, one pixel wider to the left and one higher, always holds it.
// Vertical text is turned a quarter to the left, reading upwards, and its
// h-wide, w-high cell is placed by the same rule.
void OutTextXY(int x, int y, std::string_view text);
// The default font: 8 x size pixels per character, 8 x size high. The stroked
// font is drawn at size / 4 pixels per unit of its 32-unit cell, so it is as
// high as the default font at the same size, plus the row its lowest points
// need: 8 x size + 1.
int TextWidth(std::string_view text);
int TextHeight(std::string_view text);

// The 8 x 8 glyphs of characters 128-255 (8 bytes each, top row first, the
// leftmost pixel in the top bit) that the text routines use: the program may
// point it at a table of its own, and back.
using CharacterTable = std::array<std::uint8_t, 1024>;
const CharacterTable* UpperCharacterTable();
void SetUpperCharacterTable(const CharacterTable* table);

// --- the state of the library ------------------------------------------------------

// What the calls above draw with, in one record: InitGraph fills it, the
// calls change it, CloseGraph empties the screen. The fonts read from files
// and the user drivers are kept apart, since they outlast a CloseGraph.
struct GraphicsState {
  Framebuffer screen;
  bool open = false;
  int lastResult = grOk;  // until GraphResult hands it out
  int bitsPerPixel = 4;   // of a saved image's planes
  std::uint8_t colourMask = 15;
  ViewPortType viewport;
  // The rectangle drawing may touch, in screen coordinates.
  int clipX1 = 0, clipY1 = 0, clipX2 = -1, clipY2 = -1;
  int currentX = 0, currentY = 0;
  std::uint8_t colour = 15;
  std::uint8_t bkColour = 0;
  int fillPattern = SolidFill;
  std::uint8_t fillColour = 15;
  std::uint16_t linePattern = 0xFFFF;
  int lineThickness = NormWidth;
  TextSettingsType text;
  // The RC drivers draw their default font from the character generator.
  bool rcText = false;
};
const GraphicsState& State();

// --- the RC machine's video memory ---------------------------------------------------

// The two-colour screen as the RC machine's one-bit video memory: vertical
// strips 16 pixels wide, strip s holding pixels 16s .. 16s + 15 of every row
// as one 16-bit word per row, the leftmost pixel in the top bit. Reading a
// word outside the screen gives 0; writing one is ignored. Pixels beyond the
// right edge of the screen read as 0 and are not written.
std::uint16_t GetVideoWord(int strip, int row);
void PutVideoWord(int strip, int row, std::uint16_t word);

// The RC machine's character generator: 32 bytes for each of the 256 codes,
// sixteen byte pairs of which the second byte is one row of the glyph (the
// leftmost pixel in the top bit), the top row first. The RC drivers draw
// their text from it in cells of 7 x 10 pixels. It starts with the machine's
// own character set, which has the Danish letters where the brackets and
// braces stand in ASCII; a program that wants other glyphs exchanges them in
// it.
inline constexpr int RcGlyphBytes = 32;
using RcCharacterGeneratorMemory = std::array<std::uint8_t, 256 * RcGlyphBytes>;
RcCharacterGeneratorMemory& RcCharacterGenerator();

// --- images -----------------------------------------------------------------------

// The bytes an image of the box needs, 0 when that is 64 KB or more.
unsigned ImageSize(int x1, int y1, int x2, int y2);
// Writes ImageSize's bytes (however large): the width and height, then the
// pixels. Pixels off the screen are saved as 0.
void GetImage(int x1, int y1, int x2, int y2, void* buffer);
enum PutMode : int { CopyPut = 0 };
// The image's top left corner at (x, y), clipped like all drawing.
void PutImage(int x, int y, const void* buffer, int mode);

}  // namespace vimra::platform::bgi
