#include "graphics/bgi/fonts.h"

#ifndef __EMSCRIPTEN__
#include <zlib.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <utility>

#include "graphics/bgi/graphics.h"

namespace vimra::platform::bgi::fonts {

namespace {

#ifdef __EMSCRIPTEN__
// The browser's copy is unpacked when the page is built: there is no zlib.
constexpr const char* DefaultBitmapFont = "/usr/share/consolefonts/Uni2-VGA8.psf";
#else
constexpr const char* DefaultBitmapFont = "/usr/share/consolefonts/Uni2-VGA8.psf.gz";
#endif
constexpr const char* DefaultStrokeFont = "/usr/share/hershey-fonts/rowmant.jhf";

std::string PathFromEnvironment(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  return value && *value ? std::string(value) : std::string(fallback);
}

// --- the 8 x 8 font ------------------------------------------------------------------

// The picture each code of the PC's code page 437 stands for: 0-31 and 127 as
// the symbols the PC's character ROM shows for them, 0 being blank.
constexpr std::array<char32_t, 256> Cp437{
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A,
    0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190,
    0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029,
    0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045,
    0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061,
    0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D,
    0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C,
    0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564,
    0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Code page 865 is 437 with the Danish ø and Ø and the currency sign.
constexpr std::array<char32_t, 256> Cp865 = [] {
  std::array<char32_t, 256> table = Cp437;
  table[155] = 0x00F8;
  table[157] = 0x00D8;
  table[175] = 0x00A4;
  return table;
}();

using Rows = std::array<std::uint8_t, 8>;

// For the few pictures a console font may lack: what else to look up, and as
// the last resort rows of our own.
struct Substitute {
  char32_t wanted;
  std::array<char32_t, 2> instead;
  std::optional<Rows> own;
};

const std::array<Substitute, 7> Substitutes{{
    {0x25BA, {0x25B6, 0x25B8}, std::nullopt},  // the pointer right
    {0x25C4, {0x25C0, 0x25C2}, std::nullopt},  // the pointer left
    {0x20A7, {U'P', 0}, std::nullopt},         // the peseta sign
    {0x2310, {0, 0}, Rows{0x00, 0x00, 0x00, 0xFE, 0xC0, 0xC0, 0x00, 0x00}},
    {0x221E, {0, 0}, Rows{0x00, 0x00, 0x66, 0x99, 0x99, 0x66, 0x00, 0x00}},
    {0x2229, {0x22C2, 0}, Rows{0x00, 0x7C, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0x00}},
    {0x2261, {0x2263, 0}, Rows{0x00, 0xFE, 0x00, 0xFE, 0x00, 0xFE, 0x00, 0x00}},
}};

constexpr Rows OwnPhi{0x18, 0x18, 0x7E, 0xDB, 0xDB, 0x7E, 0x18, 0x18};

// Debian's Uni2-VGA8 (the file whose content has this CRC-32) files the
// pictures of most Greek letters and of a few signs under the wrong code
// points: its table gives the double-line box corner for capital theta, the
// triple bar for pi, and so on, while the right pictures sit among its Greek
// small letters. For that file the code page 437 characters come from the
// glyphs that really show them; any other file is trusted.
constexpr std::uint32_t KnownMislabelledFont = 0x36DAE505;
struct Repair {
  std::uint8_t code;
  int glyph;  // -1: our own picture
};
constexpr std::array<Repair, 14> Repairs{{
    {224, 461},
    {226, 462},
    {227, 463},
    {228, 235},
    {229, 238},
    {231, 465},
    {232, 466},
    {233, 467},
    {234, 468},
    {235, 469},
    {237, -1},
    {238, 470},
    {239, 471},
    {240, 227},
}};

#ifdef __EMSCRIPTEN__
bool ReadGzipFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream file(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

// zlib's CRC-32, bit by bit: it runs once, over one font.
std::uint32_t Crc32(const std::vector<std::uint8_t>& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const std::uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}
#else
std::uint32_t Crc32(const std::vector<std::uint8_t>& bytes) {
  return static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}

bool ReadGzipFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) return false;
  std::array<std::uint8_t, 8192> block{};
  bool ok = true;
  for (;;) {
    const int got = gzread(file, block.data(), static_cast<unsigned>(block.size()));
    if (got < 0) {
      ok = false;
      break;
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), block.begin(), block.begin() + got);
  }
  gzclose(file);
  return ok;
}
#endif

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

struct Psf {
  std::size_t glyphCount = 0;
  std::size_t glyphOffset = 0;
  // The first glyph each code point is listed for.
  std::unordered_map<char32_t, std::size_t> glyphOf;
  bool hasTable = false;
};

void NoteCodePoint(Psf& psf, char32_t code, std::size_t glyph) { psf.glyphOf.try_emplace(code, glyph); }

// Version 1: a 4-byte header, 256 or 512 glyphs of 8 bytes here, and a table
// of 16-bit code points per glyph, each list ended by FFFF; FFFE starts the
// sequences, which name no single character and are skipped.
bool ParsePsf1(const std::vector<std::uint8_t>& b, Psf& psf) {
  const std::uint8_t mode = b[2];
  if (b[3] != 8) return false;
  psf.glyphCount = (mode & 0x01) ? 512 : 256;
  psf.glyphOffset = 4;
  std::size_t at = psf.glyphOffset + psf.glyphCount * 8;
  if (b.size() < at) return false;
  psf.hasTable = (mode & 0x06) != 0;
  if (!psf.hasTable) return true;
  std::size_t glyph = 0;
  bool inSequence = false;
  while (glyph < psf.glyphCount && at + 1 < b.size()) {
    const char32_t value = static_cast<char32_t>(b[at] | b[at + 1] << 8);
    at += 2;
    if (value == 0xFFFF) {
      ++glyph;
      inSequence = false;
    } else if (value == 0xFFFE) {
      inSequence = true;
    } else if (!inSequence) {
      NoteCodePoint(psf, value, glyph);
    }
  }
  return true;
}

// Version 2: a header with sizes, the glyphs, and a table in UTF-8 with FF
// ending each glyph's list and FE starting its sequences.
bool ParsePsf2(const std::vector<std::uint8_t>& b, Psf& psf) {
  if (b.size() < 32) return false;
  const std::uint32_t headerSize = Le32(b, 8);
  const std::uint32_t flags = Le32(b, 12);
  const std::uint32_t count = Le32(b, 16);
  const std::uint32_t charSize = Le32(b, 20);
  const std::uint32_t height = Le32(b, 24);
  const std::uint32_t width = Le32(b, 28);
  if (height != 8 || width != 8 || charSize != 8 || count == 0 || count > 65536) return false;
  psf.glyphCount = count;
  psf.glyphOffset = headerSize;
  std::size_t at = std::size_t{headerSize} + std::size_t{count} * 8;
  if (b.size() < at) return false;
  psf.hasTable = (flags & 1) != 0;
  if (!psf.hasTable) return true;
  std::size_t glyph = 0;
  bool inSequence = false;
  while (glyph < psf.glyphCount && at < b.size()) {
    const std::uint8_t lead = b[at];
    if (lead == 0xFF) {
      ++glyph;
      inSequence = false;
      ++at;
      continue;
    }
    if (lead == 0xFE) {
      inSequence = true;
      ++at;
      continue;
    }
    const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || at + static_cast<std::size_t>(length) > b.size()) return false;
    char32_t value = length == 1 ? lead : static_cast<char32_t>(lead & (0x7F >> length));
    for (int k = 1; k < length; ++k) value = value << 6 | (b[at + static_cast<std::size_t>(k)] & 0x3F);
    at += static_cast<std::size_t>(length);
    if (!inSequence) NoteCodePoint(psf, value, glyph);
  }
  return true;
}

Rows GlyphRows(const std::vector<std::uint8_t>& b, const Psf& psf, std::size_t glyph) {
  Rows rows{};
  std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(psf.glyphOffset + glyph * 8), 8, rows.begin());
  return rows;
}

std::optional<Rows> Lookup(const std::vector<std::uint8_t>& b, const Psf& psf, char32_t code) {
  const auto found = psf.glyphOf.find(code);
  if (found == psf.glyphOf.end()) return std::nullopt;
  return GlyphRows(b, psf, found->second);
}

Rows PictureFor(const std::vector<std::uint8_t>& b, const Psf& psf, int code,
               const std::array<char32_t, 256>& codePage) {
  const char32_t wanted = codePage[static_cast<std::size_t>(code)];
  if (wanted == 0) return Rows{};
  if (!psf.hasTable)
    return code < static_cast<int>(psf.glyphCount) ? GlyphRows(b, psf, static_cast<std::size_t>(code)) : Rows{};
  if (auto rows = Lookup(b, psf, wanted)) return *rows;
  for (const Substitute& s : Substitutes) {
    if (s.wanted != wanted) continue;
    for (char32_t other : s.instead) {
      if (other == 0) continue;
      if (auto rows = Lookup(b, psf, other)) return *rows;
    }
    if (s.own) return *s.own;
  }
  return Rows{};
}

// --- the stroked font ---------------------------------------------------------------

// Hershey coordinates are letters, 'R' being 0; the glyphs of a .jhf font
// come in ASCII order from the blank on. y grows downwards, the capitals run
// from -12 to the baseline at 9, and nothing reaches beyond -16 or 16.
constexpr int HersheyTop = -16;
constexpr int FirstHersheyChar = 32;
constexpr int HersheyChars = 96;
// The file's last glyph stands where ASCII has no character; the code page's
// 127 is a house, which the font does not have.
constexpr int HersheyUsed = 95;

struct Stroke {
  std::vector<std::pair<int, int>> points;
};

// A glyph in Hershey coordinates around its own centre, with its margins.
struct HersheyGlyph {
  int left = 0, right = 0;
  std::vector<Stroke> strokes;
};

bool ParseHershey(const std::string& text, std::array<HersheyGlyph, HersheyChars>& glyphs) {
  // A long glyph may be wrapped onto the following lines, so the line breaks
  // carry no meaning.
  std::string data;
  data.reserve(text.size());
  std::copy_if(text.begin(), text.end(), std::back_inserter(data), [](char c) { return c != '\n' && c != '\r'; });
  std::size_t at = 0;
  int index = 0;
  while (index < HersheyChars && at + 8 <= data.size()) {
    const std::string countText = data.substr(at + 5, 3);
    char* end = nullptr;
    const long count = std::strtol(countText.c_str(), &end, 10);
    if (end == countText.c_str() || count < 1) return false;
    at += 8;
    if (at + 2 * static_cast<std::size_t>(count) > data.size()) return false;
    HersheyGlyph& glyph = glyphs[static_cast<std::size_t>(index)];
    glyph.left = data[at] - 'R';
    glyph.right = data[at + 1] - 'R';
    glyph.strokes.assign(1, Stroke{});
    for (long k = 1; k < count; ++k) {
      const char cx = data[at + 2 * static_cast<std::size_t>(k)];
      const char cy = data[at + 2 * static_cast<std::size_t>(k) + 1];
      if (cx == ' ' && cy == 'R') {
        glyph.strokes.emplace_back();
        continue;
      }
      const int x = cx - 'R';
      const int y = cy - 'R';
      if (x < -40 || x > 40 || y < HersheyTop || y > HersheyTop + StrokeFont::CellUnits) return false;
      glyph.strokes.back().points.emplace_back(x, y);
    }
    at += 2 * static_cast<std::size_t>(count);
    ++index;
  }
  return index == HersheyChars;
}

void Append(HersheyGlyph& to, const HersheyGlyph& from, int dx) {
  for (Stroke s : from.strokes) {
    for (auto& p : s.points) p.first += dx;
    to.strokes.push_back(std::move(s));
  }
}

void AppendStroke(HersheyGlyph& to, std::initializer_list<std::pair<int, int>> points) {
  to.strokes.push_back(Stroke{std::vector<std::pair<int, int>>(points)});
}

// The marks the accented letters are built with, around x = 0, their lowest
// row given: 3 units above a small letter's x-height (-5), 1 above a
// capital's top (-12). The ring and the dots are drawn solid, as heavy as
// the font's strokes.
void Ring(HersheyGlyph& g, int bottom) {
  const int top = bottom - 3;
  AppendStroke(g, {{-1, top},
                   {1, top},
                   {2, top + 1},
                   {2, top + 2},
                   {1, top + 3},
                   {-1, top + 3},
                   {-2, top + 2},
                   {-2, top + 1},
                   {-1, top}});
  AppendStroke(g, {{-1, top + 1}, {1, top + 1}, {1, top + 2}, {-1, top + 2}, {-1, top + 1}});
}
void Dots(HersheyGlyph& g, int bottom) {
  for (int x : {-4, 3})
    AppendStroke(g, {{x, bottom - 1}, {x + 1, bottom - 1}, {x + 1, bottom}, {x, bottom}, {x, bottom - 1}});
}
void Acute(HersheyGlyph& g, int bottom) {
  AppendStroke(g, {{-1, bottom}, {3, bottom - 3}});
  AppendStroke(g, {{0, bottom}, {3, bottom - 2}});
}

// The cp865 letters beyond ASCII: the six Danish ones, and the German and
// French ones a Danish text meets most.
void ComposeLetters(std::array<HersheyGlyph, 256>& g) {
  auto withMark = [&](int code, char base, void (*mark)(HersheyGlyph&, int), int top) {
    HersheyGlyph& out = g[static_cast<std::size_t>(code)];
    out = g[static_cast<unsigned char>(base)];
    mark(out, top);
  };
  constexpr int SmallMark = -8;
  constexpr int CapitalMark = -13;
  withMark(134, 'a', Ring, SmallMark);     // å
  withMark(143, 'A', Ring, CapitalMark);   // Å
  withMark(132, 'a', Dots, SmallMark);     // ä
  withMark(142, 'A', Dots, CapitalMark);   // Ä
  withMark(148, 'o', Dots, SmallMark);     // ö
  withMark(153, 'O', Dots, CapitalMark);   // Ö
  withMark(129, 'u', Dots, SmallMark);     // ü
  withMark(154, 'U', Dots, CapitalMark);   // Ü
  withMark(130, 'e', Acute, SmallMark);    // é
  withMark(144, 'E', Acute, CapitalMark);  // É

  // ø and Ø: the letter crossed by a thin stroke, as the font's slash is thin.
  g[155] = g['o'];
  AppendStroke(g[155], {{-8, 11}, {8, -7}});
  g[157] = g['O'];
  AppendStroke(g[157], {{-9, 11}, {9, -14}});

  // æ: the a and the e run together, the e's bowl resting on the a's stem.
  constexpr int AeShift = 11;
  HersheyGlyph& ae = g[145];
  ae = g['a'];
  Append(ae, g['e'], AeShift);
  ae.right = g['e'].right + AeShift;

  // Æ: the E with a thin leg and crossbar in front of it, drawn like the A's
  // left leg and bar.
  constexpr int AEShift = 5;
  HersheyGlyph& AE = g[146];
  AE = HersheyGlyph{};
  Append(AE, g['E'], AEShift);
  AppendStroke(AE, {{-1, -12}, {-10, 8}});
  AppendStroke(AE, {{-10, 8}, {-11, 9}});
  AppendStroke(AE, {{-10, 8}, {-8, 9}});
  AppendStroke(AE, {{-13, 9}, {-7, 9}});
  AppendStroke(AE, {{-7, 3}, {-1, 3}});
  AE.left = -14;
  AE.right = g['E'].right + AEShift;
}

void Flatten(const std::array<HersheyGlyph, 256>& glyphs, StrokeFont& font) {
  font.points.clear();
  for (std::size_t code = 0; code < glyphs.size(); ++code) {
    const HersheyGlyph& g = glyphs[code];
    StrokeGlyph& out = font.glyphs[code];
    out = StrokeGlyph{};
    if (g.strokes.empty() && g.left == g.right) continue;
    // A glyph whose ink crosses its own margins (the J of Debian's triplex
    // file has none) gets margins around the ink, so that it never runs into
    // its neighbours.
    int inkLeft = g.left, inkRight = g.right - 1;
    for (const Stroke& s : g.strokes) {
      for (const auto& p : s.points) {
        inkLeft = std::min(inkLeft, p.first);
        inkRight = std::max(inkRight, p.first);
      }
    }
    const int left = std::min(g.left, inkLeft);
    const int right = inkRight >= g.right ? inkRight + 2 : g.right;
    out.first = static_cast<std::uint32_t>(font.points.size());
    out.width = static_cast<std::int16_t>(right - left);
    for (const Stroke& s : g.strokes) {
      bool draw = false;
      for (const auto& p : s.points) {
        font.points.push_back(StrokePoint{static_cast<std::int8_t>(p.first - left),
                                          static_cast<std::int8_t>(p.second - HersheyTop), draw});
        draw = true;
      }
    }
    out.count = static_cast<std::uint32_t>(font.points.size()) - out.first;
  }
  // What the font cannot show takes the room of a blank, so that the rest of
  // a text still stands where it would.
  for (StrokeGlyph& g : font.glyphs) {
    if (g.width == 0) g.width = font.glyphs[' '].width;
  }
}

}  // namespace

std::string BitmapFontPath() { return PathFromEnvironment("VIMRA_FONT_8X8", DefaultBitmapFont); }
std::string StrokeFontPath() { return PathFromEnvironment("VIMRA_FONT_STROKED", DefaultStrokeFont); }

int LoadBitmapFont(const std::string& path, BitmapGlyphs& glyphs, bool codePage865) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return grFontNotFound;
  std::vector<std::uint8_t> bytes;
  if (!ReadGzipFile(path, bytes) || bytes.size() < 4) return grInvalidFont;
  Psf psf;
  bool parsed = false;
  if (bytes[0] == 0x36 && bytes[1] == 0x04) {
    parsed = ParsePsf1(bytes, psf);
  } else if (bytes.size() >= 32 && Le32(bytes, 0) == 0x864AB572) {
    parsed = ParsePsf2(bytes, psf);
  }
  if (!parsed) return grInvalidFont;

  for (int code = 0; code < 256; ++code) {
    const Rows rows = PictureFor(bytes, psf, code, codePage865 ? Cp865 : Cp437);
    std::copy(rows.begin(), rows.end(), glyphs.begin() + code * 8);
  }
  const std::uint32_t crc = Crc32(bytes);
  if (crc == KnownMislabelledFont && psf.glyphCount == 512) {
    for (const Repair& r : Repairs) {
      const Rows rows = r.glyph < 0 ? OwnPhi : GlyphRows(bytes, psf, static_cast<std::size_t>(r.glyph));
      std::copy(rows.begin(), rows.end(), glyphs.begin() + r.code * 8);
    }
  }
  return grOk;
}

int LoadStrokeFont(const std::string& path, StrokeFont& font) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return grFontNotFound;
  std::ifstream in(path, std::ios::binary);
  if (!in) return grFontNotFound;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::array<HersheyGlyph, HersheyChars> ascii;
  if (!ParseHershey(text, ascii)) return grInvalidFont;
  std::array<HersheyGlyph, 256> all;
  std::copy_n(ascii.begin(), HersheyUsed, all.begin() + FirstHersheyChar);
  ComposeLetters(all);
  Flatten(all, font);
  return grOk;
}

}  // namespace vimra::platform::bgi::fonts
