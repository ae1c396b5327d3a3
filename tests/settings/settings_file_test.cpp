/*
 * Checks how a settings file turns into program settings, and the colour and graphics start-up
 * code around it. Most tests write a small file, run LoadSettings and compare a Snapshot of the
 * settings with hand-written defaults plus the expected change, so an unwanted side effect fails
 * as well. Settings, machine kind, user drivers, command line and exit handler are global, and the
 * fixture resets them around every test. The files are written to the working directory, so two
 * runs sharing it would disturb each other. Strings hold code page 865 bytes as hex escapes.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "graphics/bgi/graphics.h"
#include "platform/dos.h"
#include "screen/low_level.h"
#include "screen/screen_state.h"
#include "settings/graphics_startup.h"

namespace vimra::settings {
namespace {

// Everything a settings file can change, so a case can say what it expects
// and at the same time that nothing else moved.
struct Snapshot {
  // Storage order: text, edit and background colour, then curves 1 to 9 at indexes 3 to 11.
  std::array<std::uint16_t, 12> colours{};
  std::uint8_t flags = 0;
  std::string editor, tableFile, tableExt, definitionsExt;
  int driver = 0, mode = 0;
  std::string library;
  bool patterns = false, checking = false;
  std::uint8_t printer = 0;
  std::int32_t pace = 0;
  bool utf8 = false;
  bool readable = false, light = false;
  char decimalSign = ',';
  int top = 0, bottom1 = 0, bottom2 = 0;

  static Snapshot Current() {
    // The values are matched to the fields by position. Fields and list must be changed together,
    // since two neighbours of the same type could be swapped without a compile error.
    return Snapshot{Settings().colours,
                    Settings().flags,
                    Settings().editorName,
                    Settings().tableFileName,
                    Settings().tableFileExt,
                    Settings().definitionsFileExt,
                    Settings().graphDriver,
                    Settings().graphMode,
                    Settings().modelLibrary,
                    Settings().graphPatterns,
                    Settings().extendedChecking,
                    Settings().printerKind,
                    Settings().pace,
                    Settings().textFilesInUtf8,
                    Settings().readableGraphs,
                    Settings().lightTheme,
                    Settings().decimalSign,
                    Settings().layoutTopMargin,
                    Settings().layoutBottomMargin1,
                    Settings().layoutBottomMargin2};
  }
  // The colours by their colour index, as the file addresses them.
  std::uint16_t& text() { return colours[0]; }
  std::uint16_t& edit() { return colours[1]; }
  std::uint16_t& background() { return colours[2]; }
  // Valid for n from 1 to 9. A 0 would give the background, and 10 would lie beyond the array.
  std::uint16_t& curve(int n) { return colours[static_cast<std::size_t>(2 + n)]; }

  // Compares every field, so a setting added to both the struct and Current() is at once guarded
  // against accidental changes by all the line cases.
  bool operator==(const Snapshot&) const = default;
};

// GoogleTest prints both snapshots with this when a comparison fails. The one-byte numbers are
// cast to int because a stream would otherwise write them as characters.
std::ostream& operator<<(std::ostream& out, const Snapshot& s) {
  out << "colours";
  for (const std::uint16_t c : s.colours) out << ' ' << c;
  return out << " flags " << int(s.flags) << " editor '" << s.editor << "' table '" << s.tableFile << '.'
             << s.tableExt << "' def '" << s.definitionsExt << "' graphics " << s.driver << ',' << s.mode
             << " library '" << s.library << "' patterns " << s.patterns << " checking " << s.checking
             << " printer " << int(s.printer) << " pace " << s.pace << " utf8 " << s.utf8 << " readable " << s.readable << " light " << s.light
             << " decimal " << s.decimalSign << " margins " << s.top << ',' << s.bottom1 << ','
             << s.bottom2;
}

// Written out by hand instead of being taken from SetDefaultSettings, so a changed default shows
// up as a failure. Fields not set here, such as the driver, the margins and the printer, are
// expected to be zero, empty or false.
Snapshot Defaults() {
  Snapshot s;
  s.colours = {15, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  s.tableFile = "VIMRAII";
  s.tableExt = "TAB";
  s.definitionsExt = "DEF";
  s.library = "MODELLER";
  s.checking = true;
  s.pace = 100;
  return s;
}

// What a PC detects: VGA in its high-resolution mode, with the frame margins.
void DetectedVga(Snapshot& s) {
  s.driver = 9;
  s.mode = 2;
  s.top = 10;
  s.bottom1 = 10;
  s.bottom2 = 15;
}

// For lines that name a driver or a mode which is then used. The margins stay 0, unlike with full
// detection. An unknown driver word still leaves the mode word in force: GRAFIK:XYZ,LOW ends as
// the detected driver 9 with mode 0.
void Graphics(Snapshot& s, int driver, int mode) {
  s.driver = driver;
  s.mode = mode;
}

// Halt would end the whole test program, and with code 0 a run cut short
// looks like a passed one; outside the death test it fails the test instead.
[[noreturn]] void ThrowOnHalt() { throw std::runtime_error("the program was halted"); }

// The source gives the highest colour number, so with this one the colours run from 0 to 3.
int ThreeColours() { return 3; }
// A detection routine returns the mode to use, or a negative number when its hardware is absent.
// This one always reports mode 3.
int DetectTestDriver() { return 3; }

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override {
    // Reset installs ThrowOnHalt, so the exit handler can only be cleared after it.
    Reset();
    platform::ExitProc = nullptr;
    MaxColourSource = savedMaxColour;
  }

  static void Reset() {
    screen::MachineKind = screen::IbmPc;
    platform::bgi::ResetUserDrivers();
    platform::ExitProc = ThrowOnHalt;
    const char* const program[] = {"vimra"};
    platform::SetCommandLine(1, program);
    // A VIMRAII.SET left by an earlier test would be picked up by the next LoadSettings, even in a
    // test that expects no file.
    for (const char* name : {"VIMRAII.SET", "MIN.SET", "ANDEN.SET"}) platform::DeleteFile(name);
    SetDefaultSettings();
  }

  static void WriteSettings(const std::string& name, const std::string& bytes) {
    // ASSERT_TRUE needs a function returning void, and on failure it leaves only this function.
    // The caller goes on, though the test is already marked as failed.
    ASSERT_TRUE(platform::WriteFileBytes(name, bytes));
  }

  // The settings a start-up ends with when VIMRAII.SET holds these bytes.
  static Snapshot LoadFrom(const std::string& bytes) {
    WriteSettings("VIMRAII.SET", bytes);
    LoadSettings();
    return Snapshot::Current();
  }

  // Initialised when the fixture object is built, which GoogleTest does anew for each test before
  // SetUp, so it holds the source from before the test body replaces it.
  int (*savedMaxColour)() = MaxColourSource;
};

// --- one line, one effect ---------------------------------------------------

struct LineCase {
  // Can hold several lines joined by a line end, for cases where a later line has to override or
  // keep an earlier one. The test adds the final line end.
  std::string line;
  std::function<void(Snapshot&)> effect;  // applied to the defaults
};

// Stands both for lines that are ignored and for lines that set what is already the default, such
// as UDVBERFEJ:ja.
void Unchanged(Snapshot&) {}

// The cases pin down how loosely a line is read. Blanks are dropped wherever they stand and case
// does not matter, but a tab is not a blank. A key may be shortened, as in TEM:5, yet extra
// letters spoil it, as in TEMPOET:50. A value that is not understood usually leaves the setting
// alone, but a yes/no switch takes anything except JA as no.
const std::vector<LineCase>& LineCases() {
  // Some literals are split, as in "R\x9D" "D", because a hex escape swallows all the hex digits
  // after it: unsplit, the D would become part of the number.
  static const std::vector<LineCase> cases = {
      // Colours: names with blanks and lower case, prefixes, pieces of names.
      {"skrift : lys gr\x9B" "n", [](Snapshot& s) { s.text() = 10; }},
      {"SKRIFT:GUL", [](Snapshot& s) { s.text() = 14; }},
      {"BAGGRUND:LYS", [](Snapshot& s) { s.background() = 7; }},
      {"BAGGRUND:GR\x8F", Unchanged},
      {"BAGGRUND:BL\x86", [](Snapshot& s) { s.background() = 1; }},
      {"REDFARVE:r\x9B" "d", [](Snapshot& s) { s.edit() = 4; }},
      {"SKRIFT:HVIDE", Unchanged},
      {"SKRIFT:", Unchanged},
      {"SKRIFT", Unchanged},
      {"SKRIFT:\tGUL", Unchanged},
      {"SKRIFTFARVE:GUL", Unchanged},
      {"BAGGRUNDSFARVE:GUL", Unchanged},
      {"FARVE:GUL", Unchanged},
      {"R:GUL", Unchanged},
      {":GUL", Unchanged},
      {"   ", Unchanged},
      {"", Unchanged},

      // Curve colours: the number rides on the key.
      {"GRAFFARVE3:R\x9D" "D", [](Snapshot& s) { s.curve(3) = 4; }},
      {"graf farve 9 : hvid", [](Snapshot& s) { s.curve(9) = 15; }},
      {"GRAFFARVE03:GUL", [](Snapshot& s) { s.curve(3) = 14; }},
      {"GRAFFARVE10:R\x9D" "D", Unchanged},
      {"GRAFFARVE:R\x9D" "D", Unchanged},
      {"GRAFFARVE0:R\x9D" "D", Unchanged},
      {"GRAFFARVE-1:R\x9D" "D", Unchanged},
      {"GRAFFARVE-2:R\x9D" "D", Unchanged},
      {"GRAFFARVE3X:R\x9D" "D", Unchanged},
      {"GRAFFARVE3:GR\x8F", Unchanged},

      // Integration method.
      {"INTEGRATIONSMETODE:rk4", [](Snapshot& s) { s.flags = 0x20; }},
      {"INTEGRATI:RK2", [](Snapshot& s) { s.flags = 0x10; }},
      {"INTEGRATION:RK", [](Snapshot& s) { s.flags = 0x10; }},
      {"INTEGRATION:K4", Unchanged},
      {"INTEGRATION:RK5", Unchanged},

      // Names and extensions, cut to their lengths; a colon in the value stays.
      {"EDITOR:c:\\tools\\ed.exe", [](Snapshot& s) { s.editor = "C:\\TOOLS"; }},
      {"EDITOR:C:ED", [](Snapshot& s) { s.editor = "C:ED"; }},
      {"TAB:min tabel", [](Snapshot& s) { s.tableFile = "MINTABEL"; }},
      {"TABELFIL:langtnavn", [](Snapshot& s) { s.tableFile = "LANGTNAV"; }},
      {"TABFILEXT:dat1", [](Snapshot& s) { s.tableExt = "DAT"; }},
      {"TABDEFEXT:x", [](Snapshot& s) { s.definitionsExt = "X"; }},
      {"TABDEFEXT:", [](Snapshot& s) { s.definitionsExt = ""; }},
      {"MODELBIBLIOTEK:c:\\fysik\\modeller", [](Snapshot& s) { s.library = "C:\\FYSIK\\MODELLER"; }},

      // Yes/no switches: only JA is yes.
      {"UDVBERFEJL:nej", [](Snapshot& s) { s.checking = false; }},
      {"UDVBERFEJ:", [](Snapshot& s) { s.checking = false; }},
      {"UDVBERFEJ", [](Snapshot& s) { s.checking = false; }},
      {"UDVBERFEJ:JAA", [](Snapshot& s) { s.checking = false; }},
      {"UDVBERFEJ:ja", Unchanged},
      {"GRAFM\x9D" "NSTER: j a", [](Snapshot& s) { s.patterns = true; }},
      {"grafm\x9B" "nster:JA", [](Snapshot& s) { s.patterns = true; }},
      {"GRAFM\x9D" "NST:NEJ", Unchanged},

      // Printers: the position of the first occurrence picks the kind.
      {"PRINTER:epson", [](Snapshot& s) { s.printer = 2; }},
      {"PRINTER:RC603", [](Snapshot& s) { s.printer = 6; }},
      {"PRINTER:RC602", [](Snapshot& s) { s.printer = 8; }},
      {"PRINTER:RC608P", [](Snapshot& s) { s.printer = 1; }},
      {"PRINTER:RC607", [](Snapshot& s) { s.printer = 9; }},
      {"PRINTER:UL182", [](Snapshot& s) { s.printer = 7; }},
      {"PRINTER:ITOH1550P", [](Snapshot& s) { s.printer = 5; }},
      {"PRINTER:NEC PIN L", [](Snapshot& s) { s.printer = 2; }},
      {"PRINTER:IBMPROL", [](Snapshot& s) { s.printer = 4; }},
      {"PRINTER:IBMPROP", [](Snapshot& s) { s.printer = 3; }},
      {"PRINTER:PostScript", [](Snapshot& s) { s.printer = 10; }},
      {"PRINTER:HPLASERJETIIP", [](Snapshot& s) { s.printer = 11; }},
      {"PRINTER:LASER", Unchanged},
      {"PRINTER : png", [](Snapshot& s) { s.printer = 12; }},
      {"PRINTER:P N G B W", [](Snapshot& s) { s.printer = 13; }},
      {"PRINTER:PNGB", Unchanged},
      {"PRINTER:PNGCOLOUR", Unchanged},
      {"PRINTER:C602", Unchanged},

      // The pace: steps a second from 0 (unpaced) to what "+" reaches.
      {"TEMPO:250", [](Snapshot& s) { s.pace = 250; }},
      {"tempo : 1 000", [](Snapshot& s) { s.pace = 1000; }},
      {"TEMPO:0", [](Snapshot& s) { s.pace = 0; }},
      {"TEMPO:10000", [](Snapshot& s) { s.pace = 10000; }},
      {"TEM:5", [](Snapshot& s) { s.pace = 5; }},
      {"TEMPO:10001", Unchanged},
      {"TEMPO:-5", Unchanged},
      {"TEMPO:+5", Unchanged},
      {"TEMPO:2.5", Unchanged},
      {"TEMPO:HURTIG", Unchanged},
      {"TEMPO:", Unchanged},
      {"TEMPOET:50", Unchanged},

      // The character set of saved model texts.
      {"TEGNS\x92T:UTF-8", [](Snapshot& s) { s.utf8 = true; }},
      {"tegns\x91t : utf 8", [](Snapshot& s) { s.utf8 = true; }},
      {"TEGNS\x92T:UTF-8\r\nTEGNS\x92T:CP865", Unchanged},
      {"TEGNS\x92T:UTF-8\r\nTEGNS\x92T:LATIN1", [](Snapshot& s) { s.utf8 = true; }},
      {"TEGNS\x92T:", Unchanged},
      {"TEGNSAET:UTF-8", Unchanged},

      // The readable graphs, the light theme and the labels' decimal sign.
      {"GRAFSTIL:L\x92SELIG", [](Snapshot& s) { s.readable = true; }},
      {"grafstil : l\x91selig", [](Snapshot& s) { s.readable = true; }},
      {"GRAFSTIL:L\x92SELIG\r\nGRAFSTIL:NORMAL", Unchanged},
      {"GRAFSTIL:L\x92SELIG\r\nGRAFSTIL:SMUK", [](Snapshot& s) { s.readable = true; }},
      {"GRAFSTIL:LAESELIG", Unchanged},
      {"GRAFTEMA:M\x9DRK", Unchanged},
      {"GRAFTEMA:LYSERE", Unchanged},
      // Black on white; the pale colours turn dark, below the theme's line too.
      {"GRAFTEMA:LYS", [](Snapshot& s) {
         s.light = true;
         // From the defaults, text 15 becomes 0, edit 9 becomes 1 and background 0 becomes 15.
         // Curves 1 to 6 keep their colours, while curves 7, 8 and 9 go from 7, 8 and 9 to 8, 8
         // and 1.
         s.colours = {0, 1, 15, 1, 2, 3, 4, 5, 6, 8, 8, 1};
       }},
      {"GRAFTEMA:LYS\r\nGRAFFARVE1:GUL\r\nGRAFFARVE2:HVID\r\nSKRIFT:HVID", [](Snapshot& s) {
         s.light = true;
         // Colours named after the theme line are darkened too: yellow 14 is stored as 6 for curve
         // 1, and white 15 as 0 for curve 2 and the text.
         s.colours = {0, 1, 15, 6, 0, 3, 4, 5, 6, 8, 8, 1};
       }},
      {"GRAFTEMA:LYS\r\nGRAFTEMA:M\x9DRK", Unchanged},
      {"DECIMALTEGN:PUNKTUM", [](Snapshot& s) { s.decimalSign = '.'; }},
      {"DECIMALTEGN:PUNKTUM\r\nDECIMALTEGN:KOMMA", Unchanged},
      {"DECIMALTEGN:;", Unchanged},

      // Graphics on a PC: driver word, mode word, detection for the rest.
      {"GRAFIK:VGA,MED", [](Snapshot& s) { Graphics(s, 9, 1); }},
      {"GRAFIK:vga", DetectedVga},
      {"GRAFIK:VGA ,  l o w", [](Snapshot& s) { Graphics(s, 9, 0); }},
      {"GRAFIK:VGA,MEDIUM", [](Snapshot& s) { Graphics(s, 9, 1); }},
      {"GRAFIK:VGA,XX", DetectedVga},
      {"GRAFIK:XYZ,LOW", [](Snapshot& s) { Graphics(s, 9, 0); }},
      {"GRAFIK:,MED", [](Snapshot& s) { Graphics(s, 9, 1); }},
      {"GRAFIK:", DetectedVga},
      {"GRAFIK:cga,low", [](Snapshot& s) { Graphics(s, 1, 4); }},
      {"GRAFIK:MCGA", [](Snapshot& s) { Graphics(s, 2, 5); }},
      {"GRAFIK:EGA,LOW", [](Snapshot& s) { Graphics(s, 3, 0); }},
      {"GRAFIK:EGA6", [](Snapshot& s) { Graphics(s, 4, 1); }},
      {"GRAFIK:EGAMONO,LOW", [](Snapshot& s) { Graphics(s, 5, 3); }},
      {"GRAFIK:IBM8,MED", [](Snapshot& s) { Graphics(s, 6, 0); }},
      {"GRAFIK:HERC", [](Snapshot& s) { Graphics(s, 7, 0); }},
      {"GRAFIK:ATT,MED", [](Snapshot& s) { Graphics(s, 8, 4); }},
      {"GRAFIK:PC32,LOW", [](Snapshot& s) { Graphics(s, 10, 0); }},
  };
  return cases;
}

TEST_F(SettingsFileTest, EachLineHasItsEffectAndNoOther) {
  for (const LineCase& c : LineCases()) {
    SCOPED_TRACE("line: " + c.line);
    // Each case starts from a clean state, since the loop runs inside one test and SetUp is called
    // only once.
    Reset();
    Snapshot expected = Defaults();
    c.effect(expected);
    EXPECT_EQ(LoadFrom(c.line + "\r\n"), expected);
  }
}

// --- the file as a whole ----------------------------------------------------

TEST_F(SettingsFileTest, NoFileLeavesTheDefaults) {
  LoadSettings();
  EXPECT_EQ(Snapshot::Current(), Defaults());
  EXPECT_EQ(Settings().colours, (std::array<std::uint16_t, 12>{15, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(SettingsFileTest, LoadingStartsFromTheDefaults) {
  // The file below does not mention the printer, so the 5 set here must be gone after loading. The
  // text colour is overwritten by the file in any case.
  TextColour() = 3;
  Settings().printerKind = 5;
  EXPECT_EQ(LoadFrom("SKRIFT:GUL\r\n"), [] {
    Snapshot s = Defaults();
    s.text() = 14;
    return s;
  }());
}

TEST_F(SettingsFileTest, LaterLinesOverrideEarlierOnes) {
  Snapshot expected = Defaults();
  expected.text() = 4;
  Graphics(expected, 9, 0);
  // The overridden lines must leave no trace: the printer is back at 0 after PRINTER:LASER, and
  // the margins that plain GRAFIK:VGA brings are absent.
  expected.patterns = false;
  EXPECT_EQ(LoadFrom("SKRIFT:GUL\r\nPRINTER:EPSON\r\nGRAFIK:VGA\r\nGRAFM\x9D" "NST:JA\r\n"
                     "SKRIFT:R\x9D" "D\r\nPRINTER:LASER\r\nGRAFIK:VGA,LOW\r\nGRAFM\x9D" "NST:NEJ\r\n"),
            expected);
}

TEST_F(SettingsFileTest, BareLineFeedsAndTheEndOfTextMark) {
  Snapshot expected = Defaults();
  expected.text() = 14;
  expected.edit() = 1;
  // A lone line feed ends the first line. The 0x1A byte ends the text, so the BAGGRUND line behind
  // it is not read and the background stays 0.
  EXPECT_EQ(LoadFrom("SKRIFT:GUL\nREDFARVE:BL\x8F\r\n\x1a" "BAGGRUND:GUL\r\n"), expected);
}

TEST_F(SettingsFileTest, OnlyTheFirst255CharactersOfALineCount) {
  // The key's colon lies beyond the cut, so the line is a key without value.
  const std::string lateColon = "SKRIFT" + std::string(260, ' ') + ":GUL";
  // The rest of a long line is dropped, not read as a line of its own.
  const std::string longValue = "MODELBIBL:" + std::string(245, 'A') + "SKRIFT:GUL";
  Snapshot expected = Defaults();
  // "MODELBIBL:" is 10 characters and 245 A's fill the line to 255, so SKRIFT:GUL falls past the
  // cut and the text colour keeps its default. The REDFARVE line shows that reading resumes
  // properly at the next line.
  expected.library = std::string(245, 'A');
  expected.edit() = 14;
  EXPECT_EQ(LoadFrom(lateColon + "\r\n" + longValue + "\r\nREDFARVE:GUL\r\n"), expected);
}

TEST_F(SettingsFileTest, IntegrationMethodKeepsTheOtherFlagBits) {
  // The method occupies the bits 0x30: RK4 is 0x20, RK2 is 0x10 and EULER is 0. For example, 0xA1
  // with RK2 loses 0x20 and gains 0x10, which gives 0x91. An empty or unknown method leaves the
  // byte as it was.
  struct {
    std::uint8_t before;
    const char* line;
    std::uint8_t after;
  } const cases[] = {
      {0x8F, "INTEGRATION:RK4", 0xAF},
      {0xBF, "INTEGRATION:EULER", 0x8F},
      {0xA1, "INTEGRATION:RK2", 0x91},
      {0xA1, "INTEGRATION:", 0xA1},
      {0xA1, "INTEGRATION:MIDPUNKT", 0xA1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Settings().flags = c.before;
    WriteSettings("ANDEN.SET", std::string(c.line) + "\r\n");
    // Reads the file directly, because LoadSettings would first restore the defaults and wipe out
    // the flags set above.
    ASSERT_TRUE(ReadSettingsFile("ANDEN.SET"));
    std::uint8_t flags = 0;
    GetSettingsFlags(flags);
    EXPECT_EQ(flags, c.after);
  }
}

TEST_F(SettingsFileTest, ReadingAMissingFileSaysSoAndChangesNothing) {
  TextColour() = 3;
  EXPECT_FALSE(ReadSettingsFile("ANDEN.SET"));
  EXPECT_EQ(TextColour(), 3);
}

// --- the file named on the command line -------------------------------------

TEST_F(SettingsFileTest, AnArgumentNamesTheFileInsteadOfTheUsualOne) {
  WriteSettings("VIMRAII.SET", "SKRIFT:GUL\r\n");
  WriteSettings("MIN.SET", "BAGGRUND:BL\x8F\r\n");
  // The argument has no extension and is in lower case, yet it finds MIN.SET. The text colour
  // stays at its default, which shows that VIMRAII.SET was not read as well.
  const char* const arguments[] = {"vimra", "min"};
  platform::SetCommandLine(2, arguments);
  LoadSettings();
  Snapshot expected = Defaults();
  expected.background() = 1;
  EXPECT_EQ(Snapshot::Current(), expected);
}

TEST_F(SettingsFileTest, AMissingNamedFileEndsTheProgramWithAMessage) {
  const char* const arguments[] = {"vimra", "mangler"};
  platform::SetCommandLine(2, arguments);
  // Removes output from an earlier run, which could otherwise satisfy the comparison below without
  // the child having written anything.
  std::remove("halt-output.txt");
  // The message goes to standard error; the child sends it to a file for
  // the parent to read whole.
  EXPECT_EXIT(
      {
        if (!std::freopen("halt-output.txt", "w", stderr)) std::abort();
        platform::ExitProc = nullptr;
        LoadSettings();
      },
      ::testing::ExitedWithCode(1), "");
  std::string output;
  ASSERT_TRUE(platform::ReadFileBytes("halt-output.txt", output));
  EXPECT_EQ(output, "'mangler.SET' findes ikke !\n");
  std::remove("halt-output.txt");
}

// --- graphics start-up ------------------------------------------------------

TEST_F(SettingsFileTest, AnRcMachineIgnoresTheGraphicsLine) {
  for (const std::uint8_t kind : {std::uint8_t{screen::Rc50Hz}, std::uint8_t{screen::Rc60Hz}}) {
    SCOPED_TRACE(int(kind));
    screen::MachineKind = kind;
    // The expected driver, mode and margins all stay 0, so GRAFIK:VGA has no effect, while the
    // colour line after it still counts.
    Snapshot expected = Defaults();
    expected.text() = 14;
    EXPECT_EQ(LoadFrom("GRAFIK:VGA\r\nSKRIFT:GUL\r\n"), expected);
    EXPECT_EQ(RcFlag, 1);
    EXPECT_EQ(screen::Screen().cellWidth, 7);
    EXPECT_EQ(screen::Screen().cellHeight, 10);
  }
}

TEST_F(SettingsFileTest, APcHasTheWiderCell) {
  // Loading as an RC machine first leaves a 7 x 10 cell and RcFlag set, so the second load has to
  // put the PC values back itself.
  screen::MachineKind = screen::Rc50Hz;
  LoadSettings();
  screen::MachineKind = screen::IbmPc;
  LoadSettings();
  EXPECT_EQ(RcFlag, 0);
  EXPECT_EQ(screen::Screen().cellWidth, 8);
  EXPECT_EQ(screen::Screen().cellHeight, 9);
}

TEST_F(SettingsFileTest, TheRcDriversAnswerOnlyOnTheirOwnMachine) {
  struct {
    std::uint8_t kind;
    int rc50, rc60;
  } const cases[] = {
      {screen::IbmPc, -11, -11},
      {screen::Rc50Hz, 0, -11},
      {screen::Rc60Hz, -11, 0},
  };
  for (const auto& c : cases) {
    screen::MachineKind = c.kind;
    // 0 is the mode to start in, and -11 says the driver's machine is not present.
    EXPECT_EQ(DetectRc50Hz(), c.rc50) << int(c.kind);
    EXPECT_EQ(DetectRc60Hz(), c.rc60) << int(c.kind);
  }
}

TEST_F(SettingsFileTest, LoadingInstallsBothRcDrivers) {
  LoadSettings();
  screen::MachineKind = screen::Rc60Hz;
  // The mode starts at -1 so that the expected 0 must come from DetectGraph.
  int driver = 0, mode = -1;
  platform::bgi::DetectGraph(driver, mode);
  EXPECT_EQ(driver, platform::bgi::FirstUserDriver + 1);
  EXPECT_EQ(mode, 0);
  screen::MachineKind = screen::Rc50Hz;
  platform::bgi::DetectGraph(driver, mode);
  EXPECT_EQ(driver, platform::bgi::FirstUserDriver);
}

TEST_F(SettingsFileTest, ADetectedUserDriverKeepsItsOwnMode) {
  // Reset has emptied the driver table, so this driver takes the first user slot, ahead of those
  // LoadSettings installs. Its mode 3 wins over the word LOW, whereas a detected VGA does follow
  // that word.
  platform::bgi::InstallUserDriver("PROEVE", DetectTestDriver);
  Snapshot expected = Defaults();
  Graphics(expected, platform::bgi::FirstUserDriver, 3);
  EXPECT_EQ(LoadFrom("GRAFIK:XYZ,LOW\r\n"), expected);
}

// --- colours ----------------------------------------------------------------

TEST(ColourNumberTest, NamesAndTheirBeginnings) {
  // A beginning gives the lowest colour number whose name starts with it: LYS is 7 although
  // several names begin so, and M is 5, not 8. The match is case-sensitive here, and an empty or
  // overlong name gives -1.
  struct {
    const char* name;
    int number;
  } const cases[] = {
      {"SORT", 0},        {"BL\x8F", 1},         {"GR\x9D" "N", 2},   {"CYAN", 3},
      {"R\x9D" "D", 4},   {"MAGENTA", 5},        {"BRUN", 6},         {"LYSGR\x8F", 7},
      {"M\x9D" "RKGR\x8F", 8}, {"LYSBL\x8F", 9}, {"LYSGR\x9D" "N", 10}, {"LYSCYAN", 11},
      {"LYSR\x9D" "D", 12}, {"LYSMAGENTA", 13},  {"GUL", 14},         {"HVID", 15},
      {"LYS", 7},         {"M", 5},              {"H", 15},           {"LYSM", 13},
      {"GR\x8F", -1},     {"A", -1},             {"", -1},            {"HVIDE", -1},
      {"gul", -1},        {"\xC4", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(ColourNumber(c.name), c.number) << c.name;
}

TEST_F(SettingsFileTest, SetColourByNameAddressesTheStorageOrder) {
  // Index 0 is the text, -2 the edit colour and -1 the background, stored at 0, 1 and 2. Curve n
  // is stored at 2 + n, so 9 lands in the last element.
  SetColourByName(0, "GUL");
  SetColourByName(-2, "CYAN");
  SetColourByName(-1, "BRUN");
  SetColourByName(9, "SORT");
  EXPECT_EQ(Settings().colours, (std::array<std::uint16_t, 12>{14, 3, 6, 1, 2, 3, 4, 5, 6, 7, 8, 0}));
  for (const int outside : {-3, 10, 12}) SetColourByName(outside, "GUL");
  SetColourByName(1, "GR\x8F");
  EXPECT_EQ(Settings().colours, (std::array<std::uint16_t, 12>{14, 3, 6, 1, 2, 3, 4, 5, 6, 7, 8, 0}));
}

TEST_F(SettingsFileTest, CurveColoursWrapRoundTheModesColours) {
  MaxColourSource = ThreeColours;
  // Stepping wraps within 0 to 3. A colour above that range is brought into it: from 15, next
  // gives 16 mod 4 = 0 and previous gives 14 mod 4 = 2.
  struct {
    std::uint16_t before;
    void (*step)(int);
    std::uint16_t after;
  } const cases[] = {
      {1, NextGraphColour, 2}, {3, NextGraphColour, 0}, {0, PrevGraphColour, 3},
      {2, PrevGraphColour, 1}, {15, NextGraphColour, 0}, {15, PrevGraphColour, 2},
  };
  for (const auto& c : cases) {
    GraphColour(4) = c.before;
    c.step(4);
    EXPECT_EQ(GraphColour(4), c.after) << c.before;
  }
  const auto before = Settings().colours;
  // 0, -1 and -2 are valid indexes for SetColourByName, but they mean the text, background and
  // edit colours, which stepping through curve colours must not touch.
  for (const int outside : {0, -1, -2, 10}) {
    NextGraphColour(outside);
    PrevGraphColour(outside);
  }
  EXPECT_EQ(Settings().colours, before);
}

TEST_F(SettingsFileTest, WithoutAGraphicsScreenThereAreSixteenColours) {
  GraphColour(1) = 15;
  NextGraphColour(1);
  EXPECT_EQ(GraphColour(1), 0);
  PrevGraphColour(1);
  EXPECT_EQ(GraphColour(1), 15);
}

TEST(ColourNames, AreTheSettingsNamesOfTheColoursInTenCharacters) {
  for (int colour = 0; colour <= 15; ++colour) {
    const std::string name = ColourName(colour);
    ASSERT_EQ(name.size(), 10u) << colour;
    // The padding has to be trimmed first, since ColourNumber would not match a name with trailing
    // blanks. Turning each name back into its number keeps the two tables in step.
    EXPECT_EQ(ColourNumber(name.substr(0, name.find_last_not_of(' ') + 1)), colour) << name;
  }
  EXPECT_EQ(ColourName(16), std::string(10, ' '));
  EXPECT_EQ(ColourName(-1), std::string(10, ' '));
}

}  // namespace
}  // namespace vimra::settings
