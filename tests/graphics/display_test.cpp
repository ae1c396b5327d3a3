/*
 * Checks the keyboard, picture, clipboard and clock that a program sees through the display,
 * whether there is a window or not. Key names, typed text, key scripts and picture placement are
 * tested as pure functions. The headless tests load a script and then act as the program: a
 * BiosReadKey plays the script up to the next key, taking shots, calling hooks and moving a
 * virtual clock on the way, while a poll does not wait. The window tests post events to a real
 * desktop and are skipped without one. Hooks, picture pointer and waiting keys are global, so the
 * fixtures set them up and clear them around each test.
 */
#include "graphics/display/display.h"

#include <SDL_clipboard.h>
#include <SDL_keyboard.h>
#include <SDL_keycode.h>
#include <SDL_stdinc.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "graphics/display/backend.h"
#include "graphics/display/key_script.h"
#include "graphics/display/window_size.h"
#include "platform/dos.h"
#include "graphics/png.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace vimra::platform::display {
namespace {

using internal::PictureRect;
using Kind = ScriptItem::Kind;

// The PC's BIOS reports a key as a character and a scan code. Keys without a character, such as
// F1, have character 0 and are told apart by the scan code alone.
constexpr BiosKey Ext(int scan) { return {0, static_cast<std::uint8_t>(scan)}; }
constexpr BiosKey Chr(int character, int scan) {
  return {static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(scan)};
}

// Turns a key into text, so that a failed comparison prints something readable. No key is "none",
// which keeps it apart from Ctrl-Break, the pair "0,0".
std::string Show(const std::optional<BiosKey>& key) {
  if (!key) return "none";
  return std::to_string(key->character) + "," + std::to_string(key->scanCode);
}

// A picture whose 16 colours all differ, the colour of a pixel given by f.
template <typename F>
bgi::Framebuffer MakePicture(int width, int height, double pixelAspect, F f) {
  bgi::Framebuffer picture;
  picture.width = width;
  picture.height = height;
  picture.pixelAspect = pixelAspect;
  // With i up to 15 the three formulas stay within a byte (red ends at 245, green at 60, blue at
  // 145). As the colours all differ, comparing colours also finds a wrong pixel index.
  for (int i = 0; i < 16; ++i)
    picture.palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i * 16 + 5),
                                                    static_cast<std::uint8_t>(255 - i * 13),
                                                    static_cast<std::uint8_t>(i * 7 + 40)};
  picture.pixels.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.pixels[static_cast<std::size_t>(y) * width + x] = f(x, y);
  // The display looks at this counter to see whether the picture has changed, so a test that wants
  // a new frame must raise it.
  picture.changes = 1;
  return picture;
}

bgi::Rgb ColourAt(const bgi::Framebuffer& picture, int x, int y) {
  return picture.palette[picture.pixels[static_cast<std::size_t>(y) * picture.width + x]];
}

bool SameColour(bgi::Rgb a, bgi::Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Whether the PNG shows exactly the picture.
testing::AssertionResult PngShows(const std::string& path, const bgi::Framebuffer& picture) {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  if (!ReadPng(path, width, height, rgb)) return testing::AssertionFailure() << path << " cannot be read";
  if (width != picture.width || height != picture.height)
    return testing::AssertionFailure() << path << " is " << width << " x " << height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // ReadPng gives three bytes a pixel, row by row: the pixel at 2,1 of a picture 40 wide
      // starts at byte (40 + 2) * 3 = 126.
      const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
      if (!SameColour({rgb[at], rgb[at + 1], rgb[at + 2]}, ColourAt(picture, x, y)))
        return testing::AssertionFailure() << path << " differs at " << x << "," << y;
    }
  }
  return testing::AssertionSuccess();
}

// The hooks are called without arguments, so the counts have to be globals. The fixtures set them
// to 0 before a test.
int closes = 0;
int prints = 0;
void CountClose() { ++closes; }
void CountPrint() { ++prints; }

// The time of day in hundredths of a second: 12:00 is 4,320,000. It begins again at midnight, so
// differences hold within one day only.
std::int64_t VirtualHundredths() {
  const TimeOfDay t = GetTime();
  return ((t.hours * 60 + t.minutes) * 60 + t.seconds) * 100 + t.hundredths;
}

// --- keys by name and typed text ----------------------------------------------------

TEST(KeyScript, NamedKeysGiveTheBiosPairs) {
  using M = KeyModifier;
  struct Case {
    const char* name;
    M modifier;
    std::optional<BiosKey> pair;
  };
  // The function keys run in blocks of ten: F1 to F10 are 59 to 68, with Shift 84 to 93, with Ctrl
  // 94 and on, with Alt 104 to 113, while F11 and F12 have codes of their own. Alt with a digit
  // runs from 120 for 1 to 129 for 0. Case does not matter in names, and PgUp may also be written
  // pageup.
  const Case cases[] = {
      {"F1", M::None, Ext(59)},       {"F10", M::None, Ext(68)},      {"F1", M::Shift, Ext(84)},
      {"F10", M::Shift, Ext(93)},     {"F1", M::Ctrl, Ext(94)},       {"F2", M::Ctrl, Ext(95)},
      {"F1", M::Alt, Ext(104)},       {"F3", M::Alt, Ext(106)},       {"F10", M::Alt, Ext(113)},
      {"F11", M::None, Ext(133)},     {"F12", M::None, Ext(134)},     {"Home", M::None, Ext(71)},
      {"Up", M::None, Ext(72)},       {"PgUp", M::None, Ext(73)},     {"Left", M::None, Ext(75)},
      {"Right", M::None, Ext(77)},    {"End", M::None, Ext(79)},      {"Down", M::None, Ext(80)},
      {"PgDn", M::None, Ext(81)},     {"Ins", M::None, Ext(82)},      {"Del", M::None, Ext(83)},
      // Shift-Ins pastes as Ctrl-V does; Ctrl-Ins is the enhanced keyboard's.
      {"Ins", M::Shift, Chr(22, 47)}, {"Ins", M::Ctrl, Ext(146)},     {"v", M::Ctrl, Chr(22, 47)},
      {"Left", M::Ctrl, Ext(115)},    {"Right", M::Ctrl, Ext(116)},   {"Tab", M::Shift, Ext(15)},
      {"Tab", M::None, Chr(9, 15)},   {"Enter", M::None, Chr(13, 28)}, {"Esc", M::None, Chr(27, 1)},
      {"Backspace", M::None, Chr(8, 14)}, {"Space", M::None, Chr(32, 57)}, {"x", M::Ctrl, Chr(24, 45)},
      {"X", M::Alt, Ext(45)},         {"1", M::Alt, Ext(120)},        {"0", M::Alt, Ext(129)},
      {"enter", M::None, Chr(13, 28)}, {"pageup", M::None, Ext(73)},  {"f2", M::Ctrl, Ext(95)},
      // What the PC's keyboard service does not report, and what is no key.
      {"Up", M::Alt, std::nullopt},   {"Esc", M::Alt, std::nullopt},  {"F13", M::None, std::nullopt},
      {"F0", M::None, std::nullopt},  {"Fx", M::None, std::nullopt},  {"", M::None, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Show(NamedBiosKey(c.name, c.modifier)), Show(c.pair))
        << c.name << " with modifier " << static_cast<int>(c.modifier);
}

TEST(KeyScript, TypedTextIsCodePage865WithTheScanCodesOfItsKeys) {
  // Capital and small letters have different characters but the scan code of the same key: æ is
  // 145 and Æ 146, both with 39.
  EXPECT_EQ(TypedBiosKeys("\xc3\xa6\xc3\xb8\xc3\xa5\xc3\x86\xc3\x98\xc3\x85"),  // æøåÆØÅ
            (std::vector<BiosKey>{Chr(145, 39), Chr(155, 40), Chr(134, 26), Chr(146, 39), Chr(157, 40),
                                  Chr(143, 26)}));
  EXPECT_EQ(TypedBiosKeys("x := 2"),
            (std::vector<BiosKey>{Chr('x', 45), Chr(' ', 57), Chr(':', 39), Chr('=', 13), Chr(' ', 57), Chr('2', 3)}));
  std::string lost;
  // The euro sign has no place in the code page, so it is left out of the keys and handed back in
  // lost; the byte that is no UTF-8 disappears without being reported. The literal is split after
  // \xff because b is a hexadecimal digit and would otherwise be read as part of the escape.
  EXPECT_EQ(TypedBiosKeys("a\xe2\x82\xac?\xff" "b", &lost),  // a € ? (a byte that is no UTF-8) b
            (std::vector<BiosKey>{Chr('a', 30), Chr('?', 53), Chr('b', 48)}));
  EXPECT_EQ(lost, "\xe2\x82\xac");
}

// --- the script format ------------------------------------------------------------------

ScriptItem Key(BiosKey key) {
  // The kind is left at its default, so the comparison with parsed items also holds the parser to
  // that default for keys.
  ScriptItem item;
  item.key = key;
  return item;
}
ScriptItem Item(Kind kind, std::int64_t milliseconds = 0, std::string path = {}) {
  ScriptItem item;
  item.kind = kind;
  item.milliseconds = milliseconds;
  item.path = std::move(path);
  return item;
}

TEST(KeyScript, ReadsEveryKindOfItem) {
  const std::string text =
      "# a comment line\r\n"
      "<F1> <Alt-F3>   <ctrl-left>\t<Shift-Tab> # after the keys\n"
      "\"a \\\"#\\\\\"\n"
      "wait 1.5 wait 2 wait 0.25\n"
      "\n"
      "shot start.png shot \"with space.png\"\n"
      "<PrintScreen> <Close> <Ctrl-Break> <0,59> <Enter>\n"
      "clipboard \"a\\tb\\r\\n\\\"\xc3\xa6\\\\n\xe2\x82\xac\"";
  std::vector<ScriptItem> items;
  std::string error;
  ASSERT_TRUE(ParseKeyScript(text, items, error)) << error;
  const std::vector<ScriptItem> expected = {
      Key(Ext(59)),         Key(Ext(106)),         Key(Ext(115)),        Key(Ext(15)),
      Key(Chr('a', 30)),    Key(Chr(' ', 57)),     Key(Chr('"', 40)),    Key(Chr('#', 4)),
      Key(Chr('\\', 43)),   Item(Kind::Wait, 1500), Item(Kind::Wait, 2000), Item(Kind::Wait, 250),
      Item(Kind::Shot, 0, "start.png"), Item(Kind::Shot, 0, "with space.png"),
      Item(Kind::PrintScreen), Item(Kind::Close), Key(Ext(0)), Key(Ext(59)), Key(Chr(13, 28)),
      // Any text, with controls: a tab, CR LF, a quote, æ, a backslash and n, €.
      Item(Kind::Clipboard, 0, "a\tb\r\n\"\xc3\xa6\\n\xe2\x82\xac"),
  };
  // Must stop the test when the counts differ, since the loop below uses the same index in both
  // lists.
  ASSERT_EQ(items.size(), expected.size());
  for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i], expected[i]) << "item " << i;
}

TEST(KeyScript, AFaultNamesItsLineAndKeepsTheItems) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The texts may be just the start of the message. Waits go down to a thousandth of a second:
  // 0.25 is accepted in the test above, but 1.2345 has a digit too many.
  const Case cases[] = {
      {"\"abc", "linje 1: teksten mangler sit sidste anførselstegn"},
      {"<F1>\n<F13>", "linje 2: der er ingen tast <F13>"},
      {"<F1", "linje 1: tastens navn mangler sit >"},
      {"<a>", "linje 1: et bogstav eller et ciffer alene skrives som tekst, i anførselstegn"},
      {"<Shift-a>", "linje 1: et bogstav eller et ciffer alene"},
      {"<300,1>", "linje 1: en rå tast er to tal 0-255"},
      {"<1>", "linje 1: et bogstav eller et ciffer alene"},
      {"<Ctrl-1>", "linje 1: der er ingen tast <Ctrl-1>"},
      {"<Alt-Up>", "linje 1: der er ingen tast <Alt-Up>"},
      {"\n\nwait", "linje 3: wait skal have sekunder"},
      {"wait -1", "linje 1: wait skal have sekunder"},
      {"wait 1.2345", "linje 1: wait skal have sekunder"},
      {"wait 1.", "linje 1: wait skal have sekunder"},
      {"wait x", "linje 1: wait skal have sekunder"},
      {"shot", "linje 1: shot skal have et filnavn"},
      {"shot \"open.png", "linje 1: filnavnet mangler sit sidste anførselstegn"},
      {"F1", "linje 1: ukendt ord 'F1'"},
      {"clipboard x", "linje 1: clipboard skal have en tekst i anførselstegn"},
      {"clipboard \"open", "linje 1: clipboard skal have en tekst i anførselstegn"},
      {"\"\xe2\x82\xac\"", "linje 1: '\xe2\x82\xac' kan ikke tastes"},
  };
  for (const Case& c : cases) {
    // One item is there beforehand and must be the only one afterwards. In "<F1>\n<F13>" the first
    // line is good, yet its key is not added either: a script is taken whole or not at all.
    std::vector<ScriptItem> items = {Key(Ext(59))};
    std::string error;
    EXPECT_FALSE(ParseKeyScript(c.text, items, error)) << c.text;
    // Searching backwards from position 0 finds the text only at the very beginning, so this
    // compares the start of the message.
    EXPECT_EQ(error.rfind(std::string("tastescriptets ") + c.error, 0), 0u) << c.text << " gave: " << error;
    EXPECT_EQ(items.size(), 1u) << c.text;
  }
}

// --- the window's keys and picture, as pure functions -----------------------------------

TEST(DisplayWindowKeys, MapToBiosPairs) {
  struct Case {
    SDL_Keycode key;
    std::uint16_t modifiers;
    std::optional<BiosKey> pair;
  };
  // A key that also types text must give no pair here, because its character arrives as a separate
  // text event and would otherwise come twice. The keypad shows both sides: 8 without Num Lock is
  // the Up key, 72, while with Num Lock it types a digit and gives nothing.
  const Case cases[] = {
      {SDLK_F1, 0, Ext(59)},
      {SDLK_F10, 0, Ext(68)},
      {SDLK_F1, KMOD_LSHIFT, Ext(84)},
      {SDLK_F1, KMOD_RCTRL, Ext(94)},
      {SDLK_F2, KMOD_LCTRL, Ext(95)},
      {SDLK_F1, KMOD_LALT, Ext(104)},
      {SDLK_F10, KMOD_LALT, Ext(113)},
      {SDLK_F3, KMOD_RALT, Ext(106)},
      {SDLK_F11, 0, Ext(133)},
      {SDLK_F12, 0, Ext(134)},
      {SDLK_LEFT, KMOD_LCTRL, Ext(115)},
      {SDLK_RIGHT, KMOD_RCTRL, Ext(116)},
      {SDLK_TAB, KMOD_RSHIFT, Ext(15)},
      {SDLK_TAB, 0, Chr(9, 15)},
      {SDLK_HOME, 0, Ext(71)},
      {SDLK_END, 0, Ext(79)},
      {SDLK_INSERT, 0, Ext(82)},
      // The window tells Shift-Ins from Ins: it pastes, as Ctrl-V does.
      {SDLK_INSERT, KMOD_LSHIFT, Chr(22, 47)},
      {SDLK_INSERT, KMOD_RCTRL, Ext(146)},
      {SDLK_v, KMOD_LCTRL, Chr(22, 47)},
      {SDLK_DELETE, 0, Ext(83)},
      {SDLK_PAGEUP, 0, Ext(73)},
      {SDLK_PAGEDOWN, 0, Ext(81)},
      {SDLK_UP, KMOD_LSHIFT, Ext(72)},
      {SDLK_DOWN, 0, Ext(80)},
      {SDLK_RETURN, 0, Chr(13, 28)},
      {SDLK_KP_ENTER, KMOD_NUM, Chr(13, 28)},
      {SDLK_ESCAPE, 0, Chr(27, 1)},
      {SDLK_BACKSPACE, 0, Chr(8, 14)},
      {SDLK_KP_8, 0, Ext(72)},
      {SDLK_KP_PERIOD, 0, Ext(83)},
      {SDLK_c, KMOD_LCTRL, Chr(3, 46)},
      {SDLK_x, KMOD_LALT, Ext(45)},
      {SDLK_1, KMOD_LALT, Ext(120)},
      // Typed text comes as text; AltGr (right Alt, or Ctrl with Alt)
      // types the national characters; the rest the PC loses.
      {SDLK_a, 0, std::nullopt},
      {SDLK_a, KMOD_LSHIFT | KMOD_CAPS, std::nullopt},
      {SDLK_SPACE, 0, std::nullopt},
      {SDLK_KP_8, KMOD_NUM, std::nullopt},
      {SDLK_2, KMOD_RALT, std::nullopt},
      {SDLK_q, KMOD_LCTRL | KMOD_LALT, std::nullopt},
      {SDLK_7, KMOD_LCTRL, std::nullopt},
      {SDLK_UP, KMOD_LALT, std::nullopt},
      {SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
      {SDLK_PRINTSCREEN, 0, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Show(internal::BiosKeyForSdlKey(c.key, c.modifiers)), Show(c.pair))
        << "key code " << c.key << " with modifiers " << c.modifiers;
}

// A browser's page names its keys as its keyboard events do; each must give
// the pair the window gives for the same key.
TEST(DisplayPageKeys, GiveTheWindowsPairs) {
  struct Case {
    std::string_view name;
    bool shift, ctrl, alt, altGraph;
    SDL_Keycode key;
    std::uint16_t modifiers;
  };
  // The expected pair is not written out but taken from the window's function, whose own table is
  // tested above. Letters are named by their capital whether Shift is held or not, and altGraph
  // corresponds to the right Alt key, also when the page reports alt along with it.
  const Case cases[] = {
      {"F1", false, false, false, false, SDLK_F1, 0},
      {"F1", true, false, false, false, SDLK_F1, KMOD_LSHIFT},
      {"F1", false, true, false, false, SDLK_F1, KMOD_LCTRL},
      {"F10", false, false, true, false, SDLK_F10, KMOD_LALT},
      {"F3", false, false, false, true, SDLK_F3, KMOD_RALT},
      {"F12", false, false, false, false, SDLK_F12, 0},
      {"Left", false, true, false, false, SDLK_LEFT, KMOD_LCTRL},
      {"Right", false, true, false, false, SDLK_RIGHT, KMOD_LCTRL},
      {"Tab", true, false, false, false, SDLK_TAB, KMOD_LSHIFT},
      {"Tab", false, false, false, false, SDLK_TAB, 0},
      {"PgUp", false, false, false, false, SDLK_PAGEUP, 0},
      {"Del", false, false, false, false, SDLK_DELETE, 0},
      {"Enter", false, false, false, false, SDLK_RETURN, 0},
      {"Esc", false, false, false, false, SDLK_ESCAPE, 0},
      {"Backspace", false, false, false, false, SDLK_BACKSPACE, 0},
      {"C", false, true, false, false, SDLK_c, KMOD_LCTRL},
      {"X", false, false, true, false, SDLK_x, KMOD_LALT},
      {"1", false, false, true, false, SDLK_1, KMOD_LALT},
      {"A", false, false, false, false, SDLK_a, 0},
      {"A", true, false, false, false, SDLK_a, KMOD_LSHIFT},
      {"2", false, false, true, true, SDLK_2, KMOD_RALT},
      {"Q", false, true, true, false, SDLK_q, KMOD_LCTRL | KMOD_LALT},
      {"7", false, true, false, false, SDLK_7, KMOD_LCTRL},
      {"Up", false, false, true, false, SDLK_UP, KMOD_LALT},
      {" ", false, false, false, false, SDLK_SPACE, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Show(BiosKeyForPageKey(c.name, c.shift, c.ctrl, c.alt, c.altGraph)),
              Show(internal::BiosKeyForSdlKey(c.key, c.modifiers)))
        << "'" << c.name << "' shift " << c.shift << " ctrl " << c.ctrl << " alt " << c.alt << " altGr "
        << c.altGraph;
}

TEST(DisplayWindowPicture, FitsTheWindowWithThePixelAspect) {
  struct Case {
    int outputWidth, outputHeight, width, height;
    double pixelAspect;
    PictureRect place;
  };
  // The aspect is a pixel's width over its height, chosen so that the whole picture is 4:3. For
  // EGA it is 0.729: 640 pixels are then as wide as 466.7 pixels are high, and 466.7 / 350 = 4/3.
  const double ega = 350.0 * 4 / (3 * 640);
  const double hercules = 348.0 * 4 / (3 * 720);
  // The tighter direction decides the size and the rest is shared between two equal margins. In
  // 1000 x 480 the height holds the picture to 640 wide, leaving (1000 - 640) / 2 = 180 on the
  // left; in 640 x 600 the margin is (600 - 480) / 2 = 60 above. A picture without pixels gets an
  // empty place.
  const Case cases[] = {
      {640, 480, 640, 350, ega, {0, 0, 640, 480}},
      {1280, 960, 640, 350, ega, {0, 0, 1280, 960}},
      {1000, 480, 640, 350, ega, {180, 0, 640, 480}},
      {640, 600, 640, 350, ega, {0, 60, 640, 480}},
      {800, 480, 640, 480, 1.0, {80, 0, 640, 480}},
      {641, 481, 720, 348, hercules, {0, 0, 641, 481}},
      {640, 480, 320, 200, 1.0, {0, 40, 640, 400}},
      {640, 480, 0, 0, 1.0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    bgi::Framebuffer picture;
    picture.width = c.width;
    picture.height = c.height;
    picture.pixelAspect = c.pixelAspect;
    const PictureRect place = internal::FitPicture(c.outputWidth, c.outputHeight, picture);
    EXPECT_EQ(place, c.place) << c.width << " x " << c.height << " in " << c.outputWidth << " x " << c.outputHeight
                              << ": " << place.x << "," << place.y << " " << place.width << " x " << place.height;
  }
}

TEST(DisplayWindowSize, TheWindowOpensAtTheLargestWholeScaleThatFits) {
  struct Case {
    int roomWidth, roomHeight, width, height, times;
  } cases[] = {
      {1264, 1152, 640, 480, 1},  // 1280 x 1200 less a frame: the width holds it to once
      {1584, 1152, 640, 480, 2},  // 1600 x 1200
      {1904, 1032, 640, 480, 2},  // 1920 x 1080
      {2544, 1392, 640, 480, 2},  // 2560 x 1440: the height holds it to twice
      {3824, 2112, 640, 480, 4},  // 3840 x 2160
      {1350, 700, 640, 480, 1},   // 1366 x 768
      {600, 400, 640, 480, 1},    // smaller than the picture: still once
      {1904, 1032, 640, 350, 2},  // EGA's 640 x 350
  };
  for (const Case& c : cases)
    EXPECT_EQ(internal::WholeScale(c.roomWidth, c.roomHeight, c.width, c.height), c.times)
        << c.roomWidth << " x " << c.roomHeight;
}

TEST(DisplayWindowSize, OnlyTheOneLineOfASizeIsRead) {
  // What WindowSizeText writes must be readable again. One newline at the end is accepted, but
  // further text, a leading blank, small letters, a third number, and sizes that are zero,
  // negative or too large are refused, so a damaged line gives no size at all.
  EXPECT_EQ(ParseWindowSize(WindowSizeText({1280, 960})), (WindowSize{1280, 960}));
  EXPECT_EQ(ParseWindowSize("VINDUE:800x600"), (WindowSize{800, 600}));
  EXPECT_EQ(ParseWindowSize("VINDUE:800x600\n"), (WindowSize{800, 600}));
  for (const char* faulty : {"", "VINDUE:", "VINDUE:800", "VINDUE:800x", "VINDUE:x600", "VINDUE:0x600",
                             "VINDUE:-800x600", "VINDUE:800x600x2", "VINDUE:99999x600", "vindue:800x600",
                             "VINDUE:800x600\r\nmore", " VINDUE:800x600"})
    EXPECT_FALSE(ParseWindowSize(faulty)) << faulty;
}

// --- headless ------------------------------------------------------------------------------

class DisplayHeadless : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counts are shared with the window tests, so what an earlier test left must not be
    // counted here.
    closes = prints = 0;
    ASSERT_TRUE(StartDisplay(DisplayKind::Headless));
    ShowFramebuffer(&picture);
    SetCloseHook(CountClose);
    SetPrintScreenHook(CountPrint);
  }
  void TearDown() override {
    // The display holds a pointer to picture, which belongs to the fixture and dies with it, so
    // both the display and the pointer have to go first. Keys still waiting would be read by the
    // next test.
    StopDisplay();
    ShowFramebuffer(nullptr);
    SetCloseHook(nullptr);
    SetPrintScreenHook(nullptr);
    ClearBiosKeys();
  }
  void Script(std::string_view text) { ASSERT_TRUE(LoadKeyScript(text)) << DisplayError(); }

  bgi::Framebuffer picture = MakePicture(40, 25, 1.0, [](int x, int y) { return static_cast<std::uint8_t>((x + y) % 16); });
};

TEST_F(DisplayHeadless, KeysArriveInTheirOrder) {
  // One quoted text gives a key for each character, so the five items make six keys.
  Script("<F1> \"\xc3\xa6z\" <Ctrl-Left>\n<Shift-Tab> <Alt-F10>");
  for (const BiosKey key : {Ext(59), Chr(145, 39), Chr('z', 44), Ext(115), Ext(15), Ext(113)})
    EXPECT_EQ(Show(BiosReadKey()), Show(key));
  // The script has no more keys, but its end takes effect when the program waits once more, and
  // that has not happened yet.
  EXPECT_EQ(closes, 0);
}

TEST_F(DisplayHeadless, TimeMovesOnlyWhileTheProgramWaits) {
  const auto realStart = std::chrono::steady_clock::now();
  const TimeOfDay start = GetTime();
  EXPECT_EQ(start.hours, 12);
  const std::int64_t t0 = VirtualHundredths();
  // Five virtual seconds of an idle loop, as DelayMs(5000) makes them.
  const std::int64_t deadline = t0 + 500;
  // An Idle moves the clock by one millisecond, so five seconds take 5000 turns. The limit on the
  // turns keeps a clock that stands still from hanging the test.
  for (int turns = 0; turns < 10'000 && VirtualHundredths() < deadline; ++turns) Idle();
  EXPECT_EQ(VirtualHundredths(), t0 + 500);
  EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(1));

  // Work and polls take no time; a wait for a key takes the script's wait.
  Script("wait 1.5 <F1>");
  for (int i = 0; i < 1000; ++i) EXPECT_FALSE(BiosKeyAvailable());
  EXPECT_EQ(VirtualHundredths(), t0 + 500);
  EXPECT_EQ(Show(BiosReadKey()), Show(Ext(59)));
  // The read played the wait of 1.5 seconds, 150 hundredths, on top of the 500 that the idle loop
  // made.
  EXPECT_EQ(VirtualHundredths(), t0 + 650);
}

TEST_F(DisplayHeadless, APollGetsAKeyOnlyOnceTheWaitBeforeItHasPassed) {
  Script("<F1> wait 0.5 <F2> <F3>");
  ASSERT_TRUE(BiosKeyAvailable());
  EXPECT_EQ(Show(BiosReadKey()), Show(Ext(59)));
  // 499 turns of a millisecond leave one of the half second, so the key must not be there; the
  // next turn completes the wait.
  for (int i = 0; i < 499; ++i) Idle();
  EXPECT_FALSE(BiosKeyAvailable());
  Idle();
  ASSERT_TRUE(BiosKeyAvailable());
  EXPECT_EQ(Show(BiosReadKey()), Show(Ext(60)));
  // Without a wait before it, the next key is there at the next look.
  EXPECT_TRUE(BiosKeyAvailable());
}

TEST_F(DisplayHeadless, TheEndOfTheScriptIsAWishToLeave) {
  Script("<F1>");
  EXPECT_EQ(Show(BiosReadKey()), Show(Ext(59)));
  // A poll at the end of the script finds nothing and does not call the hook. A program that polls
  // can thus go on; it is the waiting read below that asks it to leave.
  EXPECT_FALSE(BiosKeyAvailable());
  EXPECT_EQ(closes, 0);
  // The hook returned, so the waiting program gets Ctrl-Break.
  EXPECT_EQ(Show(BiosReadKey()), Show(Ext(0)));
  EXPECT_EQ(closes, 1);
}

int ends = 0;
void CountEnd() { ++ends; }

// The signals are acted on at the next look at the keyboard, not inside the
// handler: Ctrl-C as a close, SIGTERM and SIGHUP as an end; a file too large
// for ulimit -f is only a failed write.
TEST_F(DisplayHeadless, SignalsArriveAsCloseOrEndAtTheNextLook) {
  // The fixture does not know this counter, so the test resets it itself.
  ends = 0;
  SetEndHook(CountEnd);
  CatchEndSignals();
  // Signal handlers belong to the whole process. The destructor puts them back also when an ASSERT
  // leaves the test early.
  struct Restore {
    ~Restore() {
      for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) std::signal(s, SIG_DFL);
      SetEndHook(nullptr);
    }
  } restore;
  Script("<F1>");
  std::raise(SIGINT);
  // The handler has already run when raise returns, so a close called from inside it would show
  // here.
  EXPECT_EQ(closes, 0);
  EXPECT_EQ(Show(BiosReadKey()), Show(Ext(59)));
  EXPECT_EQ(closes, 1);
  for (const int s : {SIGTERM, SIGHUP}) {
    std::raise(s);
    EXPECT_EQ(ends, 0);
    BiosKeyAvailable();
    EXPECT_EQ(ends, 1) << s;
    ends = 0;
  }
  std::raise(SIGXFSZ);
  BiosKeyAvailable();
  // The default action of SIGXFSZ would have ended the process. The sum is 1 from the close above
  // alone, as ends was set back to 0 in the loop.
  EXPECT_EQ(closes + ends, 1);
  // The end of a script is an end, not a close.
  EXPECT_EQ(Show(BiosReadKey()), Show(Ext(0)));
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(closes, 1);
}

TEST_F(DisplayHeadless, ScriptItemsCallTheHooksAtTheirPoint) {
  Script("<F1> <PrintScreen> <Close> <F2>");
  EXPECT_EQ(Show(BiosReadKey()), Show(Ext(59)));
  // The first read stops at its own key and does not look ahead to the items after it; they are
  // played when the second key is asked for.
  EXPECT_EQ(prints + closes, 0);
  EXPECT_EQ(Show(BiosReadKey()), Show(Ext(60)));
  EXPECT_EQ(prints, 1);
  EXPECT_EQ(closes, 1);
}

TEST_F(DisplayHeadless, AScriptSetsTheClipboardAtItsPoint) {
  // Starts with some text to show that an empty clipboard overwrites the caller's string instead
  // of leaving it as it was.
  std::string text = "left over";
  EXPECT_TRUE(GetClipboardText(text));
  EXPECT_EQ(text, "");
  Script("<F1> clipboard \"x := 1\\n\" <F2>");
  EXPECT_EQ(Show(BiosReadKey()), Show(Ext(59)));
  GetClipboardText(text);
  // The clipboard item stands after the key just read, so it has not taken effect yet.
  EXPECT_EQ(text, "");
  EXPECT_EQ(Show(BiosReadKey()), Show(Ext(60)));
  GetClipboardText(text);
  EXPECT_EQ(text, "x := 1\n");
  // The program's own copy lands there too.
  EXPECT_TRUE(SetClipboardText("\xc3\xa6"));
  GetClipboardText(text);
  EXPECT_EQ(text, "\xc3\xa6");
}

TEST_F(DisplayHeadless, ShotsShowThePictureBeforeTheFollowingKey) {
  // Shots left by an earlier run would make the checks on existing files wrong.
  std::filesystem::remove_all("shots");
  std::filesystem::create_directory("shots");
  Script("\"a\" shot shots/one.png \"b\" shot shots/two.png shot missing/three.png <F1>");
  EXPECT_EQ(BiosReadKey().character, 'a');
  // A copy, because the shot is compared with the picture as it was when the next read began, and
  // the pixels change before then.
  const bgi::Framebuffer first = picture;
  // A poll does not pass a shot: the picture may be half drawn.
  EXPECT_FALSE(BiosKeyAvailable());
  EXPECT_FALSE(std::filesystem::exists("shots/one.png"));
  EXPECT_EQ(BiosReadKey().character, 'b');
  // 15 - p turns each pixel into a different colour, as no index from 0 to 15 is its own opposite.
  // The second shot therefore cannot pass with the first picture.
  for (std::uint8_t& p : picture.pixels) p = static_cast<std::uint8_t>(15 - p);
  ++picture.changes;
  const bgi::Framebuffer second = picture;
  // A shot that cannot be written does not stop the script.
  EXPECT_EQ(Show(BiosReadKey()), Show(Ext(59)));
  // Both scripted shots must already be in their files, so changing the pixels now must not alter
  // them. SaveScreenshot writes the picture as it stands, although its change counter was not
  // raised.
  for (std::uint8_t& p : picture.pixels) p = 3;
  EXPECT_TRUE(PngShows("shots/one.png", first));
  EXPECT_TRUE(PngShows("shots/two.png", second));
  EXPECT_TRUE(SaveScreenshot("shots/now.png"));
  EXPECT_TRUE(PngShows("shots/now.png", picture));
}

// The workbench changes into its model library; the shots stay where the
// script was started.
TEST_F(DisplayHeadless, ShotsAreNamedFromTheDirectoryTheScriptStartedIn) {
  std::filesystem::remove_all("started");
  std::filesystem::create_directories("started/MODELLER");
  const std::filesystem::path before = std::filesystem::current_path();
  // The names are tied to the directory that is current when Script loads the text, so the change
  // into MODELLER has to come after it.
  std::filesystem::current_path("started");
  Script("shot first.png \"a\" shot sub/second.png <F1>");
  std::filesystem::current_path("MODELLER");
  std::filesystem::create_directory("../sub");
  EXPECT_EQ(BiosReadKey().character, 'a');
  EXPECT_EQ(Show(BiosReadKey()), Show(Ext(59)));
  // Has to be undone before the checks, whose names start from the first directory, and before
  // other tests that use relative names.
  std::filesystem::current_path(before);
  EXPECT_TRUE(std::filesystem::exists("started/first.png"));
  EXPECT_TRUE(std::filesystem::exists("started/sub/second.png"));
  EXPECT_FALSE(std::filesystem::exists("started/MODELLER/first.png"));
}

TEST_F(DisplayHeadless, AWaitWithATimeLimitIsAWaitUpToItsLimit) {
  std::filesystem::remove_all("limited");
  std::filesystem::create_directory("limited");
  // The shot is taken and the first half of the wait played; the key is
  // not there yet.
  Script("shot limited/one.png wait 1 <F1>");
  const std::int64_t t0 = VirtualHundredths();
  // The limit is in milliseconds: 500 plays half of the one-second wait, 50 hundredths on the
  // clock, and returns without a key. The second call plays the rest and makes the key available.
  BiosWaitForKey(500);
  EXPECT_TRUE(std::filesystem::exists("limited/one.png"));
  EXPECT_EQ(VirtualHundredths(), t0 + 50);
  EXPECT_FALSE(BiosKeyAvailable());
  BiosWaitForKey(500);
  EXPECT_EQ(VirtualHundredths(), t0 + 100);
  ASSERT_TRUE(BiosKeyAvailable());
  EXPECT_EQ(Show(BiosReadKey()), Show(Ext(59)));
  // At the end of the script the wait ends as a closed window, with the
  // Ctrl-Break a waiting program gets.
  BiosWaitForKey(500);
  EXPECT_EQ(closes, 1);
  ASSERT_TRUE(BiosKeyAvailable());
  EXPECT_EQ(Show(BiosReadKey()), Show(Ext(0)));
}

TEST_F(DisplayHeadless, AScriptCanBeReplacedOnlyWhenHeadless) {
  Script("<F1> <F2>");
  EXPECT_EQ(Show(BiosReadKey()), Show(Ext(59)));
  // A new script drops what is left of the old one, so <F2> does not arrive before <F5>.
  Script("<F5>");
  EXPECT_EQ(Show(BiosReadKey()), Show(Ext(63)));
  EXPECT_FALSE(LoadKeyScript("<F6"));
  EXPECT_NE(DisplayError().find("linje 1"), std::string::npos);
  // With no display running there is nothing to type the script into, so even a correct one is
  // refused.
  StopDisplay();
  EXPECT_FALSE(LoadKeyScript("<F1>"));
}

// Runs in the child process of the death test. Without a hook the read at the end of the script
// must end the program through ExitProc with code 0; if it returns, the other message and code 3
// make the test fail.
void EndOfScriptWithoutAHook() {
  StartDisplay(DisplayKind::Headless);
  SetCloseHook(nullptr);
  ExitProc = [] { std::fputs("the exit chain ran", stderr); };
  BiosReadKey();
  std::fputs("the program went on", stderr);
  std::exit(3);
}

TEST(DisplayHeadlessDeathTest, TheEndOfTheScriptWithoutAHookEndsTheProgram) {
  // This style starts the test program afresh for the child instead of going on from a fork, so
  // the child does not depend on threads or display state of the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(EndOfScriptWithoutAHook(), testing::ExitedWithCode(0), "the exit chain ran");
}

// --- the choice of back end ---------------------------------------------------------------

// Sets or (given nullptr) removes an environment variable for the life of a
// test.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string, since setenv may make the pointer from getenv
    // invalid. An old_ without a value means that the variable was not set, which is different
    // from being empty. The name is kept as a pointer and must outlive the object, as a literal
    // does.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnvironment() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }
  // A copy would restore the variable a second time, perhaps after somebody else had set it.
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DisplayChoice, TheEnvironmentChoosesTheBackEnd) {
  // Without a desktop in the environment the automatic choice has to be headless, wherever the
  // tests run. VIMRA_KEYS is removed too, as a script named there would be loaded at the start.
  const ScopedEnvironment noX("DISPLAY", nullptr);
  const ScopedEnvironment noWayland("WAYLAND_DISPLAY", nullptr);
  const ScopedEnvironment noKeys("VIMRA_KEYS", nullptr);
  struct Case {
    const char* wanted;
    bool starts;
    DisplayKind kind;
  };
  const Case cases[] = {
      {nullptr, true, DisplayKind::Headless},
      {"", true, DisplayKind::Headless},
      {"auto", true, DisplayKind::Headless},
      {"headless", true, DisplayKind::Headless},
      {"tv", false, DisplayKind::None},
  };
  for (const Case& c : cases) {
    // Restored at the end of each turn, after the display has stopped. A null value leaves the
    // variable unset, and unset and empty both mean the automatic choice.
    const ScopedEnvironment wanted("VIMRA_DISPLAY", c.wanted);
    EXPECT_EQ(StartDisplay(), c.starts) << (c.wanted ? c.wanted : "unset");
    EXPECT_EQ(CurrentDisplay(), c.kind) << (c.wanted ? c.wanted : "unset");
    StopDisplay();
  }
  // The message comes from the last case and must still be readable after StopDisplay.
  EXPECT_NE(DisplayError().find("ikke tv"), std::string::npos) << DisplayError();
}

TEST(DisplayChoice, AHeadlessDisplayTypesTheFileVimraKeysNames) {
  const ScopedEnvironment headless("VIMRA_DISPLAY", "headless");
  {
    // The stream is a temporary that is closed at the end of the statement, so the whole text is
    // in the file before StartDisplay reads it.
    std::ofstream("keys.txt") << "# from a file\n<F5> \"q\"\n";
    const ScopedEnvironment keys("VIMRA_KEYS", "keys.txt");
    ASSERT_TRUE(StartDisplay()) << DisplayError();
    EXPECT_EQ(Show(BiosReadKey()), Show(Ext(63)));
    EXPECT_EQ(BiosReadKey().character, 'q');
    StopDisplay();
  }
  {
    std::ofstream("bad-keys.txt") << "<F5>\n<F99>\n";
    const ScopedEnvironment keys("VIMRA_KEYS", "bad-keys.txt");
    // A script with a fault keeps the display from starting at all, rather than starting it
    // without keys. The message puts the name of the file before the parser's own text, so the
    // line number can be looked up.
    EXPECT_FALSE(StartDisplay());
    EXPECT_EQ(CurrentDisplay(), DisplayKind::None);
    EXPECT_NE(DisplayError().find("bad-keys.txt: tastescriptets linje 2"), std::string::npos) << DisplayError();
  }
  {
    const ScopedEnvironment keys("VIMRA_KEYS", "no-such-keys.txt");
    EXPECT_FALSE(StartDisplay());
    EXPECT_NE(DisplayError().find("no-such-keys.txt"), std::string::npos) << DisplayError();
  }
  {
    // Sparse: nothing of it on the disk, and nothing of it read.
    std::ofstream("huge-keys.txt") << "<F5>\n";
    // Stretches the file to 3 GiB without writing it. The wide type is needed: 3 << 30 is
    // 3,221,225,472, more than an int holds.
    std::filesystem::resize_file("huge-keys.txt", std::uintmax_t{3} << 30);
    const ScopedEnvironment keys("VIMRA_KEYS", "huge-keys.txt");
    EXPECT_FALSE(StartDisplay());
    EXPECT_NE(DisplayError().find("huge-keys.txt er for stort"), std::string::npos) << DisplayError();
    std::filesystem::remove("huge-keys.txt");
  }
}

// --- the window, where there is a desktop ----------------------------------------------------

// The desktop's libraries keep some memory past their own shutdown, which
// the leak checker of a sanitized build would count against the test.
void IgnoreLeaks(bool ignore) {
#if defined(__SANITIZE_ADDRESS__)
  // Memory allocated between the two calls is left out of the leak report. The calls must come in
  // pairs.
  if (ignore) __lsan_disable();
  else __lsan_enable();
#else
  (void)ignore;
#endif
}

class DisplayWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp leaves out the test body, but TearDown still runs. It must therefore cope
    // with a display that did not start, and leaksIgnored_ tells it whether the leak checker was
    // turned off and has to be turned on again.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no desktop";
    IgnoreLeaks(true);
    leaksIgnored_ = true;
    closes = prints = 0;
    // Handed over before the display starts, unlike in the headless fixture, so that the window
    // opens with this 640 x 480 picture. The proportions test counts on a window of that shape.
    ShowFramebuffer(&picture);
    if (!StartDisplay(DisplayKind::Window)) GTEST_SKIP() << DisplayError();
    SetCloseHook(CountClose);
    SetPrintScreenHook(CountPrint);
  }
  void TearDown() override {
    StopDisplay();
    ShowFramebuffer(nullptr);
    SetCloseHook(nullptr);
    SetPrintScreenHook(nullptr);
    ClearBiosKeys();
    if (leaksIgnored_) IgnoreLeaks(false);
  }

  bool leaksIgnored_ = false;
  bgi::Framebuffer picture = MakePicture(640, 480, 1.0, [](int x, int y) { return static_cast<std::uint8_t>((x ^ y) % 16); });
};

TEST_F(DisplayWindow, ShowsThePictureInItsProportionsWithBlackAround) {
  // 8 x 8 blocks in all 16 colours, in a window opened for 4:3.
  const bgi::Framebuffer wide =
      MakePicture(320, 200, 1.0, [](int x, int y) { return static_cast<std::uint8_t>((x / 8 + y / 8 * 3) % 16); });
  ShowFramebuffer(&wide);
  int width = 0;
  int height = 0;
  std::vector<bgi::Rgb> shown;
  ASSERT_TRUE(internal::ReadWindowPixels(width, height, shown));
  // The size is the one read back, as the desktop may give the window another one than asked for.
  // In 640 x 480 the 320 x 200 picture would fill 640 x 400 with 40 black lines above and below.
  const PictureRect place = internal::FitPicture(width, height, wide);
  // Without a margin above the picture the check for black further down would have nothing to look
  // at.
  ASSERT_GT(place.y, 0);
  const auto at = [&](int x, int y) { return shown[static_cast<std::size_t>(y) * width + x]; };
  // The middle of every block shows the block's colour.
  for (int by = 4; by < wide.height; by += 8) {
    for (int bx = 4; bx < wide.width; bx += 8) {
      // The centre of a picture pixel in window pixels, kept in whole numbers by doubling. For bx
      // = 4 with the picture drawn 640 wide this is 9 * 640 / 640 = 9, inside the two columns 8
      // and 9 that the pixel covers.
      const int x = place.x + (2 * bx + 1) * place.width / (2 * wide.width);
      const int y = place.y + (2 * by + 1) * place.height / (2 * wide.height);
      ASSERT_TRUE(SameColour(at(x, y), ColourAt(wide, bx, by))) << "block " << bx << "," << by;
    }
  }
  // What the picture leaves of the window is black.
  const bgi::Rgb black{};
  for (int y = 0; y < height; y += 7) {
    for (int x = 0; x < width; x += 7) {
      const bool inside = x >= place.x && x < place.x + place.width && y >= place.y && y < place.y + place.height;
      // Looks at every seventh pixel in both directions, which is enough to notice margins left
      // undrawn. None of the 16 palette colours is black, so parts of the picture outside its
      // place would also be found.
      ASSERT_TRUE(inside || SameColour(at(x, y), black)) << x << "," << y;
    }
  }
}

TEST_F(DisplayWindow, TheClipboardIsTheDesktops) {
  const std::string danish = "V\xc3\x86RDIER: \xc3\xa6\xc3\xb8\xc3\xa5\n\xe2\x82\xac";
  ASSERT_TRUE(SetClipboardText(danish));
  // Asks SDL directly, past the display's own functions, so a copy kept inside the program would
  // not pass. Further down the text goes the other way, set through SDL and read through the
  // display.
  EXPECT_TRUE(SDL_HasClipboardText());
  char* desktop = SDL_GetClipboardText();
  EXPECT_EQ(std::string(desktop ? desktop : ""), danish);
  // SDL allocates the text for the caller, who has to release it with SDL_free.
  SDL_free(desktop);
  SDL_SetClipboardText("from elsewhere");
  std::string text;
  EXPECT_TRUE(GetClipboardText(text));
  EXPECT_EQ(text, "from elsewhere");
}

TEST_F(DisplayWindow, KeysAndCloseComeFromTheDesktop) {
  internal::PostWindowKey(SDLK_F1, 0);
  EXPECT_EQ(Show(BiosReadKey()), Show(Ext(59)));
  // Alt with a letter may come with its letter as text as well.
  internal::PostWindowKey(SDLK_x, KMOD_LALT);
  internal::PostWindowText("x");
  internal::PostWindowKey(SDLK_a, KMOD_LSHIFT);
  internal::PostWindowText("\xc3\x86");  // Æ
  // The four events give two keys. The x typed together with Alt is dropped, since Alt-X has
  // already come as a key; Shift-A gives nothing as a key, and the text that follows it becomes
  // the Æ.
  EXPECT_EQ(Show(BiosReadKey()), Show(Ext(45)));
  EXPECT_EQ(Show(BiosReadKey()), Show(Chr(146, 39)));
  internal::PostWindowKey(SDLK_PRINTSCREEN, 0);
  internal::PostWindowClose();
  internal::PostWindowKey(SDLK_F2, 0);
  // On its way to F2 the read passes the other two events and calls their hooks, but they leave no
  // keys of their own behind.
  EXPECT_EQ(Show(BiosReadKey()), Show(Ext(60)));
  EXPECT_EQ(prints, 1);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(BiosKeyAvailable());
  // A close while Alt is held is the window manager's Alt-F4: the key.
  SDL_SetModState(KMOD_LALT);
  internal::PostWindowClose();
  // Alt-F4 is 104 + 3 = 107, and the close hook must not be called for it, so closes stays at 1.
  EXPECT_EQ(Show(BiosReadKey()), Show(Ext(107)));
  // SDL keeps the modifier state for the whole process, so an Alt left on would disturb later
  // events.
  SDL_SetModState(KMOD_NONE);
  EXPECT_EQ(closes, 1);
}

TEST_F(DisplayWindow, FramesComeOnlyForAChangedPictureAndAtMostSixtyASecond) {
  using namespace std::chrono;
  // Polls the keyboard without pause, as a busy program does; the poll is also what gets frames
  // shown. With a picture given, its counter goes up before each poll, so there is a new frame to
  // show at every look.
  const auto pollFor = [](milliseconds span, bgi::Framebuffer* changing) {
    const auto end = steady_clock::now() + span;
    while (steady_clock::now() < end) {
      if (changing) ++changing->changes;
      BiosKeyAvailable();
    }
  };
  // Gives the first frame time to appear before the count is taken. After that an unchanged
  // picture must add none.
  pollFor(milliseconds(40), nullptr);
  const std::uint64_t still = internal::FramesPresented();
  pollFor(milliseconds(100), nullptr);
  EXPECT_EQ(internal::FramesPresented(), still);

  const auto start = steady_clock::now();
  pollFor(milliseconds(200), &picture);
  // The time is measured, since the loop may run past its 200 milliseconds. The one extra frame is
  // for the first, which may come at once: 0.2 seconds allow 0.2 * 60 + 1 = 13.
  const double seconds = duration<double>(steady_clock::now() - start).count();
  const std::uint64_t frames = internal::FramesPresented() - still;
  EXPECT_GE(frames, 1u);
  EXPECT_LE(static_cast<double>(frames), seconds * 60 + 1);
}

}  // namespace
}  // namespace vimra::platform::display
