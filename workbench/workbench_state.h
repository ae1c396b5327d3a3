// The workbench's shared state: the two model texts, the view choice, the
// window and section state, the help lines and the last key. Every part of
// the workbench reads and writes these globals directly.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "lang/lexer.h"
#include "screen/keys.h"
#include "workbench/model_files.h"
#include "workbench/view_settings.h"

namespace vimra::workbench {

// --- the model -------------------------------------------------------------

// A model text in its 2000-byte buffer; position p (from 1) is element p - 1.
using TextBuffer = std::array<std::uint8_t, TextBufferSize>;
inline constexpr std::array<std::uint8_t, 3> EmptyText{13, 10, 26};

extern TextBuffer ModelText;
extern TextBuffer ValuesText;
extern ViewSettingsRecord ViewSettingsBackup;
extern std::array<std::uint8_t, 3> SavedModelHead;
extern std::array<std::uint8_t, 3> SavedValuesHead;
extern std::string ModelName;      // empty when none
extern std::string HomeDirectory;  // the start-up directory, ending with a slash
extern bool Unsaved;
extern bool Compiled;
extern bool ShowErrorsOnEntry;
extern std::uint16_t ModelStatus;  // an error code: 0 fine, 1 no model, 2 compile errors, 3 memory

// The error lists of the last compilation (they live on the heap until the
// next one).
extern lang::CompileError* ValuesErrors;
extern lang::CompileError* ModelErrors;

// The text as the compiler reads it (up to its end mark, or the buffer end).
std::string_view TextView(const TextBuffer& text);
// Puts a text in buffer form (as LoadModelText gives it) into a buffer.
void SetText(TextBuffer& buffer, std::string_view text);
// True when the buffer begins with the empty text.
bool IsEmptyText(const TextBuffer& text);

// --- windows and sections --------------------------------------------------

enum SectionNumber : int {
  ChoiceSection = 0,  // VALG
  ModelSection = 1,
  ValuesSection = 2,
  GraphSection = 3,
  TableSection = 4,
  StatusSection = 5,
  DiskSection = 6,
};
inline constexpr int SectionCount = 7;
extern const std::array<std::string_view, SectionCount> SectionNames;

extern int CurrentSection;
extern int OtherSection;
extern std::uint8_t WindowMode;  // 1 two windows side by side, 2 one over the whole width
extern bool ScaledAxes;
extern bool OtherScaledAxes;
extern bool PlotPoints;
extern std::uint8_t SavedGraphMode;
extern std::uint8_t OtherSavedGraphMode;
extern std::uint8_t CurrentCurve;  // 1..3

// --- help and keys ---------------------------------------------------------

inline constexpr int HelpLineCount = 23;
inline constexpr std::size_t HelpLineLength = 50;
// What a row of the help window shows; the help files keep to it.
inline constexpr int HelpWindowColumns = 38;
extern std::array<std::string, HelpLineCount> HelpLines;
// Entry i (0..22) := text cut to 50 characters; other i are ignored.
void SetHelpLine(int i, std::string_view text);
void ClearHelpLines();

extern int HelpWindowLines;  // starts at 22
extern bool HelpShown;
extern std::uint8_t HelpKey;  // scan code of the key that opened a help that stays open
extern std::uint8_t LastChar;
extern std::uint8_t LastScan;
extern bool KeyPending;
extern bool QuitRequested;

// --- line input ------------------------------------------------------------

extern std::uint8_t InputLastChar;
extern std::uint8_t InputLastScan;
extern bool InputChanged;
extern bool InsertMode;
extern int InputCursor;
extern std::string WorkString;

// The sections read keys by the keyboard layer's names.
using screen::KeyCharacter;
using screen::ScanCode;
using enum screen::KeyCharacter;
using enum screen::ScanCode;

// Waits for a key into LastChar/LastScan and marks it pending. On an RC
// machine Ctrl-P prints the screen instead and is not pending.
void ReadCommandKey();
// The key a section acts on next: the one left pending for it, else a new
// one. The RC's print key prints the screen and is no key here.
void NextSectionKey();
// ESC, or Home, Up, Left, Right, Down, Ctrl-F2, Alt-F1, Alt-F7, F12.
bool IsNavigationKey();
// True when LastChar/LastScan is the extended key with this scan code.
inline bool IsScan(std::uint8_t scan) { return LastChar == 0 && LastScan == scan; }

// Unless both texts are empty.
bool HasModel();
// Empty names, minima 0, maxima 10, and curve 1 current.
void ResetViewSettings();

// The two work windows side by side, or both over the whole width, above
// the key strip.
void SplitLayout();
void SingleLayout();

// Text in a given size and justification (0 left and bottom, 1 centred) at
// a pixel of the current window; the default style afterwards.
void ShowTitleText(int size, std::string_view text, int justification, int x, int y);

// Everything above at its start value (tests, and the program's start).
void ResetWorkbenchState();

}  // namespace vimra::workbench
