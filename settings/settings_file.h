// The settings: globals given their defaults and then read from the settings
// file once at start-up. Everybody reads them; nothing writes them back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "lang/options.h"

namespace vimra::settings {

// Steps a second of a run drawn in GRAF or filling a TABEL page; 0 as fast
// as the machine goes. "+" and "-" change it while a run is watched.
inline constexpr std::int32_t DefaultPace = 100;

struct SettingsRecord {
  // The twelve colours in their storage order; ColourIndex addresses them as
  // 0 text, -1 background, -2 edit, 1..9 graph curve n.
  std::array<std::uint16_t, 12> colours{15, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::uint8_t flags = 0;                  // bits 4-5: integration method 0 EULER, 16 RK2, 32 RK4
  std::string editorName;                  // at most 8
  std::string tableFileName = "VIMRAII";   // at most 8
  std::string tableFileExt = "TAB";        // at most 3
  std::string definitionsFileExt = "DEF";  // at most 3
  int graphDriver = 0;                     // library numbering; 0 detect
  int graphMode = 0;
  std::string modelLibrary = "MODELLER";  // at most 255
  bool graphPatterns = false;
  bool extendedChecking = true;
  std::uint8_t printerKind = 0;  // 0 no printer, 1..11 the printers, 12 and 13 picture files
  std::int32_t pace = DefaultPace;
  bool textFilesInUtf8 = false;  // false: model texts are saved in cp865 (TEGNSÆT:CP865)
  // GRAFSTIL:LÆSELIG: every curve's own scale, plain tick labels and axis
  // titles with units; NORMAL is the graph as it always looked.
  bool readableGraphs = false;
  // GRAFTEMA:LYS: black on white, the file's colours turned dark enough for
  // white paper (UseLightTheme); MØRK keeps the colours as they are.
  bool lightTheme = false;
  // DECIMALTEGN:KOMMA or PUNKTUM, for the readable graphs' tick labels.
  char decimalSign = ',';
  // Not from the file: the margins of the layout, which the graphics mode
  // decides (ComputeLayoutMargins).
  int layoutTopMargin = 0;
  int layoutBottomMargin1 = 0;
  int layoutBottomMargin2 = 0;
};

// The settings in use. The workbench's session owns them and hands them down
// here; a program without a session (vimra-run, the settings' own tests)
// reads a record of its own.
SettingsRecord& Settings();
void UseSettings(SettingsRecord& record);

std::uint16_t& TextColour();
std::uint16_t& EditColour();
std::uint16_t& BackgroundColour();
std::uint16_t& GraphColour(int curve);  // curve 1..9

// The picture "printers": the screen as a PNG file in its colours, or black
// on white as the paper printers print it.
inline constexpr std::uint8_t PngPrinter = 12;
inline constexpr std::uint8_t PngBlackWhitePrinter = 13;

// Defaults, the graphics part before the file, the file (the first command-
// line argument plus ".SET", else "VIMRAII.SET"), the layout margins. A file
// named on the command line that cannot be opened ends the program after
// saying so.
void LoadSettings();

// Only the defaults (tests, and the start of LoadSettings); the layout's
// margins stay.
void SetDefaultSettings();
// Reads one settings file over the present values; false when it cannot be
// opened.
bool ReadSettingsFile(std::string_view dosName);

// 0..15 for a Danish colour name (normalised: upper case, no blanks) or the
// beginning of one, -1 otherwise.
int ColourNumber(std::string_view name);
void SetColourByName(int colourIndex, std::string_view name);
// The name of colour 0..15 as the settings file writes it, padded with
// blanks to ColourNameLength; blanks for any other number.
inline constexpr std::size_t ColourNameLength = 10;
std::string ColourName(int colour);

// The largest colour number of the open graphics mode. Until the screen
// hooks in the graphics library's own answer this says 15, the sixteen
// colours of EGA and VGA. Per process: the screen hooks it in once.
extern int (*MaxColourSource)();

// Step curve n's colour through the colours of the open graphics mode
// (0..MaxColourSource()), wrapping round at both ends; other n are ignored.
void NextGraphColour(int curve);
void PrevGraphColour(int curve);

// The light theme over the colours in force: black text on white, and
// every colour too pale for white (white, light grey, the bright ones) its
// dark twin. Doing it twice changes nothing more.
void UseLightTheme();
// A colour readable on white: the bright ones and white their dark twins,
// light grey dark grey.
std::uint16_t DarkOnWhite(std::uint16_t colour);

void GetSettingsFlags(std::uint8_t& flags);

// What a model takes of the settings: checking, the method flags, the table
// files' names and extensions, and the screen's clock for the table files'
// pause.
lang::Options ModelOptions();

}  // namespace vimra::settings
