// The graphics library's two fonts as data, read from the fonts on the host:
// the 8 x 8 bitmap font from a console font (PSF, gzip-compressed) and the
// stroked triplex font from a Hershey file. Drawing them is graphics.cpp's
// business; this only reads, maps and composes glyphs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vimra::platform::bgi::fonts {

// 256 glyphs of 8 bytes in code page 437 order: top row first, the leftmost
// pixel in the top bit.
using BitmapGlyphs = std::array<std::uint8_t, 256 * 8>;

// Where the fonts are read from: the environment variables VIMRA_FONT_8X8 and
// VIMRA_FONT_STROKED when set, else the places the Debian packages put them.
std::string BitmapFontPath();
std::string StrokeFontPath();

// grOk, grFontNotFound when the file is not there, grInvalidFont when it is
// not a gzip-compressed PSF with 8 x 8 glyphs. With codePage865 the glyphs
// come in code page 865 order instead (ø, Ø and ¤ where 437 has ¢, ¥ and »).
int LoadBitmapFont(const std::string& path, BitmapGlyphs& glyphs, bool codePage865 = false);

// One point of a glyph's strokes, in font units: x from the glyph's left
// edge, y from the top of the font's cell (0) down to its bottom (CellUnits).
struct StrokePoint {
  std::int8_t x = 0;
  std::int8_t y = 0;
  // false: the pen moves here without drawing.
  bool draw = false;
};

struct StrokeGlyph {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  // The advance, in font units.
  std::int16_t width = 0;
};

struct StrokeFont {
  // The cell runs from the top of the brackets to the bottom of the
  // descenders: capitals from 4 to 25, the baseline at 25.
  static constexpr int CellUnits = 32;
  std::array<StrokeGlyph, 256> glyphs{};
  std::vector<StrokePoint> points;
};

// grOk, grFontNotFound or grInvalidFont, as for the bitmap font. Characters are
// cp865: ASCII from the Hershey file, the Danish letters and a few other
// accented ones composed from it.
int LoadStrokeFont(const std::string& path, StrokeFont& font);

}  // namespace vimra::platform::bgi::fonts
