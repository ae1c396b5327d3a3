#include "settings/settings_file.h"

#include <cassert>
#include <cstddef>
#include <vector>

#include "lang/integration_method.h"
#include "graphics/bgi/graphics.h"
#include "platform/danish_case.h"
#include "platform/dos.h"
#include "screen/clock.h"
#include "screen/line_input.h"
#include "screen/low_level.h"
#include "screen/pace.h"
#include "screen/text_screen.h"
#include "settings/graphics_startup.h"

namespace vimra::settings {

namespace {

// Per process: the record of a program without a session, and the one in
// use, which a session's start points at its own.
SettingsRecord standalone;
SettingsRecord* current = &standalone;

int FifteenColours() { return 15; }

}  // namespace

SettingsRecord& Settings() { return *current; }

void UseSettings(SettingsRecord& record) { current = &record; }

int (*MaxColourSource)() = FifteenColours;

namespace {

constexpr char Separator = '\xC4';  // the box-drawing dash of cp865

// Each of these lists is one text with its entries separated by the dash; a
// word counts only when its first occurrence starts an entry, so a beginning
// of a name is enough, but a piece out of the middle of one is not.
constexpr std::string_view ColourNames =
    "SORT\xC4" "BL\x8F\xC4" "GR\x9D" "N\xC4" "CYAN\xC4" "R\x9D" "D\xC4" "MAGENTA\xC4"
    "BRUN\xC4" "LYSGR\x8F\xC4" "M\x9D" "RKGR\x8F\xC4" "LYSBL\x8F\xC4" "LYSGR\x9D" "N\xC4"
    "LYSCYAN\xC4" "LYSR\x9D" "D\xC4" "LYSMAGENTA\xC4" "GUL\xC4" "HVID";

constexpr std::string_view KeyNames =
    "SKRIFT\xC4" "BAGGRUND\xC4" "INTEGRATI\xC4" "EDITOR\xC4" "GRAFFARVE\xC4" "TABELFIL\xC4"
    "TABFILEXT\xC4" "TABDEFEXT\xC4" "GRAFIK\xC4" "MODELBIBL\xC4" "GRAFM\x9D" "NST\xC4"
    "UDVBERFEJ\xC4" "REDFARVE\xC4" "PRINTER\xC4" "TEMPO\xC4" "TEGNS\x92T\xC4" "GRAFSTIL\xC4" "GRAFTEMA\xC4"
    "DECIMALTE";

// In the order of KeyNames.
enum class Key {
  Text,
  Background,
  Integration,
  Editor,
  GraphColour,
  TableFile,
  TableFileExt,
  DefinitionsExt,
  Graphics,
  ModelLibrary,
  GraphPatterns,
  ExtendedChecking,
  EditColour,
  Printer,
  Pace,
  CharacterSet,
  GraphStyle,
  GraphTheme,
  DecimalSign,
};

constexpr std::size_t KeyLength = 9;


constexpr std::string_view PrinterNames =
    "RC602RC603LRC603PRC604LRC604PRC605RC607RC608LRC608PUL182UL192UL193UL292LUL292PUL293L"
    "UL293PITOH1550LITOH1550PEPSONLEPSONPNECPINLNECPINPIBMPROLIBMPROPPOSTSCRIPTHPLASERJETIIP";

// The position of the first occurrence picks the kind; several models share
// one. A position that is not here, a piece of a name for instance, is kind 0.
struct PrinterEntry {
  int position;
  std::uint8_t kind;
};
constexpr PrinterEntry PrinterEntries[] = {
    {1, 8},   {6, 6},    {12, 5},   {18, 6},   {24, 5},   {30, 8},  {35, 9},
    {40, 2},  {46, 1},   {52, 7},   {57, 8},   {62, 9},   {67, 2},  {73, 1},
    {79, 2},  {85, 1},   {91, 6},   {100, 5},  {109, 2},  {115, 1}, {121, 2},
    {128, 1}, {135, 4},  {142, 3},  {149, 10}, {159, 11},
};

// Five characters an entry, so (position + 3) div 5 is the driver number.
constexpr std::string_view DriverNames =
    "\xC4" "CGA \xC4" "MCGA\xC4" "EGA \xC4" "EGA6\xC4" "EGAM\xC4" "IBM8\xC4" "HERC\xC4" "ATT \xC4"
    "VGA \xC4PC32";
constexpr std::size_t DriverWordLength = 4;

// Four characters an entry, so (position + 4) div 4 is the column, and no
// word at all lands on the high-resolution column.
constexpr std::string_view ModeNames = "HIG\xC4MED\xC4LOW";
constexpr std::size_t ModeWordLength = 3;

// Rows by driver CGA..PC3270, columns HIG, MED, LOW.
constexpr int ModeTable[10][3] = {
    {4, 4, 4}, {5, 4, 4}, {1, 1, 0}, {1, 1, 0}, {3, 3, 3},
    {1, 0, 0}, {0, 0, 0}, {5, 4, 4}, {2, 1, 0}, {0, 0, 0},
};

constexpr std::size_t MaxLineLength = 255;
constexpr std::size_t MaxNameLength = 8;
constexpr std::size_t MaxExtLength = 3;
constexpr std::size_t MaxLibraryLength = 255;

// The 1-based position of the first occurrence of word in text, 0 when there
// is none. An empty word is not found anywhere, which is what makes an empty
// value fall out of every list as "not recognised".
int Pos(std::string_view word, std::string_view text) {
  if (word.empty()) return 0;
  const std::size_t at = text.find(word);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

// The number (from 0) of the entry word begins, -1 when its first occurrence
// does not begin an entry or there is none.
int EntryNumber(std::string_view word, std::string_view list) {
  const int position = Pos(word, list);
  if (position == 0) return -1;
  const std::size_t at = static_cast<std::size_t>(position - 1);
  if (at > 0 && list[at - 1] != Separator) return -1;
  int number = 0;
  for (std::size_t i = 0; i < at; ++i)
    if (list[i] == Separator) ++number;
  return number;
}

// Blanks go wherever they stand, so "lys grøn" and "LYSGRØN" are the same
// colour; any other character is kept, only upper-cased.
std::string Normalised(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text)
    if (c != ' ') out.push_back(platform::UpCaseDanish(c));
  return out;
}

std::string Leading(std::string_view text, std::size_t length) {
  return std::string(text.substr(0, length));
}

// A decimal whole number that takes the whole text, with an optional sign,
// in the range of a 16-bit integer.
bool ParseWholeNumber(std::string_view text, int& number) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
    if (value > 32767) return false;
  }
  number = static_cast<int>(negative ? -value : value);
  return true;
}

std::uint16_t* ColourAt(int colourIndex) {
  switch (colourIndex) {
    case 0: return &TextColour();
    case -1: return &BackgroundColour();
    case -2: return &EditColour();
    default:
      if (colourIndex >= 1 && colourIndex <= 9) return &GraphColour(colourIndex);
      return nullptr;
  }
}

int MaxColour() { return MaxColourSource ? MaxColourSource() : FifteenColours(); }

// An empty or unknown method leaves the one in force: a slip in the file
// should not quietly put the user back on EULER.
// The methods' names as one list of the kind above.
constexpr std::size_t MethodNamesLength = [] {
  std::size_t length = lang::Methods.size() - 1;
  for (const lang::MethodEntry& entry : lang::Methods) length += entry.name.size();
  return length;
}();
constexpr std::array<char, MethodNamesLength> MethodNames = [] {
  std::array<char, MethodNamesLength> list{};
  std::size_t at = 0;
  for (const lang::MethodEntry& entry : lang::Methods) {
    if (at != 0) list[at++] = Separator;
    for (const char c : entry.name) list[at++] = c;
  }
  return list;
}();

void ApplyIntegrationMethod(std::string_view value) {
  const int method = EntryNumber(value, std::string_view(MethodNames.data(), MethodNames.size()));
  if (method < 0) return;
  Settings().flags = static_cast<std::uint8_t>((Settings().flags & ~lang::MethodFlagBits) |
                                               lang::Methods[static_cast<std::size_t>(method)].flags);
}

void ApplyGraphics(std::string_view value) {
  // An RC machine always runs its own driver, found by detection; a file
  // brought over from a PC must not talk it into a PC adapter.
  if (screen::IsRcMachine()) return;
  const std::size_t comma = value.find(',');
  const std::string_view driverWord = value.substr(0, comma).substr(0, DriverWordLength);
  const std::string_view modeWord =
      comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1, ModeWordLength);

  Settings().graphDriver = (Pos(driverWord, DriverNames) + 3) / 5;
  if (Settings().graphDriver == platform::bgi::Detect)
    platform::bgi::DetectGraph(Settings().graphDriver, Settings().graphMode);
  // A failed detection or a user driver keeps the mode detection gave it;
  // the table knows only the library's own adapters.
  if (Settings().graphDriver < platform::bgi::CGA || Settings().graphDriver > platform::bgi::PC3270) return;
  const int column = (Pos(modeWord, ModeNames) + 4) / 4;
  Settings().graphMode = ModeTable[Settings().graphDriver - 1][column - 1];
}

void ApplyPrinter(std::string_view value) {
  // The picture files by their whole names: a piece of one is no printer.
  if (value == "PNG" || value == "PNGBW") {
    Settings().printerKind = value == "PNG" ? PngPrinter : PngBlackWhitePrinter;
    return;
  }
  const int position = Pos(value, PrinterNames);
  Settings().printerKind = 0;
  for (const PrinterEntry& entry : PrinterEntries)
    if (entry.position == position) Settings().printerKind = entry.kind;
}

// The character set model texts are saved in; another name keeps the one in
// force.
void ApplyCharacterSet(std::string_view value) {
  if (value == "UTF-8" || value == "UTF8") Settings().textFilesInUtf8 = true;
  else if (value == "CP865") Settings().textFilesInUtf8 = false;
}

// Steps a second as a plain number within what "+" and "-" reach; anything
// else keeps the pace in force.
void ApplyPace(std::string_view value) {
  int pace = 0;
  if (!value.empty() && value.find_first_not_of("0123456789") == std::string_view::npos &&
      ParseWholeNumber(value, pace) && pace <= screen::FastestPace)
    Settings().pace = pace;
}

// Another word than these keeps what is in force, as for the other keys.
void ApplyGraphStyle(std::string_view value) {
  if (value == "L\x92SELIG") Settings().readableGraphs = true;
  else if (value == "NORMAL") Settings().readableGraphs = false;
}

void ApplyGraphTheme(std::string_view value) {
  if (value == "LYS") Settings().lightTheme = true;
  else if (value == "M\x9DRK") Settings().lightTheme = false;
}

void ApplyDecimalSign(std::string_view value) {
  if (value == "KOMMA") Settings().decimalSign = ',';
  else if (value == "PUNKTUM") Settings().decimalSign = '.';
}

void ApplyLine(std::string_view line) {
  line = line.substr(0, MaxLineLength);
  const std::size_t colon = line.find(':');
  const std::string key = Normalised(line.substr(0, colon));
  const std::string value =
      Normalised(colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1));
  if (key.empty()) return;

  const int keyNumber = EntryNumber(std::string_view(key).substr(0, KeyLength), KeyNames);
  if (keyNumber < 0) return;
  switch (static_cast<Key>(keyNumber)) {
    case Key::Text: SetColourByName(0, value); break;
    case Key::Background: SetColourByName(-1, value); break;
    case Key::EditColour: SetColourByName(-2, value); break;
    case Key::GraphColour: {
      // The curve number rides on the key: GRAFFARVE3 is curve 3.
      int curve = 0;
      if (key.size() > KeyLength && ParseWholeNumber(std::string_view(key).substr(KeyLength), curve) &&
          curve >= 1 && curve <= 9)
        SetColourByName(curve, value);
      break;
    }
    case Key::Integration: ApplyIntegrationMethod(value); break;
    case Key::Editor: Settings().editorName = Leading(value, MaxNameLength); break;
    case Key::TableFile: Settings().tableFileName = Leading(value, MaxNameLength); break;
    case Key::TableFileExt: Settings().tableFileExt = Leading(value, MaxExtLength); break;
    case Key::DefinitionsExt: Settings().definitionsFileExt = Leading(value, MaxExtLength); break;
    case Key::Graphics: ApplyGraphics(value); break;
    case Key::ModelLibrary: Settings().modelLibrary = Leading(value, MaxLibraryLength); break;
    case Key::GraphPatterns: Settings().graphPatterns = value == "JA"; break;
    case Key::ExtendedChecking: Settings().extendedChecking = value == "JA"; break;
    case Key::Printer: ApplyPrinter(value); break;
    case Key::Pace: ApplyPace(value); break;
    case Key::CharacterSet: ApplyCharacterSet(value); break;
    case Key::GraphStyle: ApplyGraphStyle(value); break;
    case Key::GraphTheme: ApplyGraphTheme(value); break;
    case Key::DecimalSign: ApplyDecimalSign(value); break;
  }
}

}  // namespace

std::uint16_t& TextColour() { return Settings().colours[0]; }
std::uint16_t& EditColour() { return Settings().colours[1]; }
std::uint16_t& BackgroundColour() { return Settings().colours[2]; }

std::uint16_t& GraphColour(int curve) {
  assert(curve >= 1 && curve <= 9);
  return Settings().colours[static_cast<std::size_t>(2 + curve)];
}

void SetDefaultSettings() {
  SettingsRecord& settings = Settings();
  SettingsRecord defaults;
  defaults.layoutTopMargin = settings.layoutTopMargin;
  defaults.layoutBottomMargin1 = settings.layoutBottomMargin1;
  defaults.layoutBottomMargin2 = settings.layoutBottomMargin2;
  settings = std::move(defaults);
  screen::SetModeIndicatorColour(TextColour());
}

bool ReadSettingsFile(std::string_view dosName) {
  // A directory of that name is no settings file, though the host would
  // open it.
  if (!platform::FileExists(dosName)) return false;
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(dosName, lines)) return false;
  for (const std::string& line : lines) ApplyLine(line);
  // After the whole file, so that a colour named below the theme is turned
  // dark as well.
  if (Settings().lightTheme) UseLightTheme();
  return true;
}

void LoadSettings() {
  PrepareGraphicsDrivers();
  SetDefaultSettings();
  const bool named = platform::ParamCount() >= 1;
  const std::string argument = named ? platform::ParamStr(1) : std::string();
  const std::string fileName = named ? argument + ".SET" : std::string("VIMRAII.SET");
  if (!ReadSettingsFile(fileName) && named) {
    // Only a file the user asked for by name is missed; without one the
    // defaults are the settings.
    screen::ClearTextScreen();
    platform::WriteStderrLine("'" + fileName + "' findes ikke !");
    platform::Halt(1);
  }
  ComputeLayoutMargins();
}

int ColourNumber(std::string_view name) { return EntryNumber(name, ColourNames); }

std::string ColourName(int colour) {
  std::string name(ColourNameLength, ' ');
  std::size_t start = 0;
  for (int n = 0; n < colour && start != std::string_view::npos; ++n) {
    start = ColourNames.find(Separator, start);
    if (start != std::string_view::npos) ++start;
  }
  if (colour < 0 || start == std::string_view::npos) return name;
  const std::string_view entry = ColourNames.substr(start, ColourNames.find(Separator, start) - start);
  name.replace(0, entry.size(), entry);
  return name;
}

void SetColourByName(int colourIndex, std::string_view name) {
  std::uint16_t* colour = ColourAt(colourIndex);
  const int number = ColourNumber(name);
  if (colour && number >= 0) *colour = static_cast<std::uint16_t>(number);
  if (colourIndex == 0) screen::SetModeIndicatorColour(TextColour());
}

void NextGraphColour(int curve) {
  const int m = MaxColour();
  if (curve < 1 || curve > 9 || m < 0) return;
  std::uint16_t& colour = GraphColour(curve);
  colour = static_cast<std::uint16_t>((colour + 1) % (m + 1));
}

void PrevGraphColour(int curve) {
  const int m = MaxColour();
  if (curve < 1 || curve > 9 || m < 0) return;
  std::uint16_t& colour = GraphColour(curve);
  colour = static_cast<std::uint16_t>((colour + m) % (m + 1));
}

std::uint16_t DarkOnWhite(std::uint16_t colour) {
  if (colour == 15) return 0;
  if (colour == 7) return 8;
  if (colour >= 9 && colour <= 14) return static_cast<std::uint16_t>(colour - 8);
  return colour;
}

void UseLightTheme() {
  Settings().lightTheme = true;
  for (std::uint16_t& colour : Settings().colours) colour = DarkOnWhite(colour);
  TextColour() = 0;
  BackgroundColour() = 15;
  screen::SetModeIndicatorColour(TextColour());
}

void GetSettingsFlags(std::uint8_t& flags) { flags = Settings().flags; }

lang::Options ModelOptions() {
  lang::Options options;
  options.extendedChecking = Settings().extendedChecking;
  options.methodFlags = Settings().flags;
  options.tableFileName = Settings().tableFileName;
  options.tableFileExt = Settings().tableFileExt;
  options.definitionsFileExt = Settings().definitionsFileExt;
  options.wait = screen::DelayMs;
  return options;
}

}  // namespace vimra::settings
