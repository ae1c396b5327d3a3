#include "workbench/workbench_state.h"

#include <algorithm>

#include "screen/keyboard.h"
#include "screen/line_input.h"
#include "screen/low_level.h"
#include "screen/windows.h"
#include "settings/graphics_startup.h"

namespace vimra::workbench {

TextBuffer ModelText{};
TextBuffer ValuesText{};
ViewSettingsRecord ViewSettingsBackup;
std::array<std::uint8_t, 3> SavedModelHead = EmptyText;
std::array<std::uint8_t, 3> SavedValuesHead = EmptyText;
std::string ModelName;
std::string HomeDirectory;
bool Unsaved = false;
bool Compiled = false;
bool ShowErrorsOnEntry = false;
std::uint16_t ModelStatus = 1;
lang::CompileError* ValuesErrors = nullptr;
lang::CompileError* ModelErrors = nullptr;

const std::array<std::string_view, SectionCount> SectionNames = {
    "VALG", "MODEL", "V\x92RDIER", "GRAF", "TABEL", "STATUS", "DISK"};

int CurrentSection = ChoiceSection;
int OtherSection = DiskSection;
std::uint8_t WindowMode = 1;
bool ScaledAxes = true;
bool OtherScaledAxes = true;
bool PlotPoints = false;
std::uint8_t SavedGraphMode = 0;
std::uint8_t OtherSavedGraphMode = 0;
std::uint8_t CurrentCurve = 1;

std::array<std::string, HelpLineCount> HelpLines;
int HelpWindowLines = 22;
bool HelpShown = false;
std::uint8_t HelpKey = 0;
std::uint8_t LastChar = 0;
std::uint8_t LastScan = 0;
bool KeyPending = false;
bool QuitRequested = false;

std::uint8_t InputLastChar = 0;
std::uint8_t InputLastScan = 0;
bool InputChanged = false;
bool InsertMode = true;
int InputCursor = 0;
std::string WorkString;

std::string_view TextView(const TextBuffer& text) {
  const auto end = std::find(text.begin(), text.end(), std::uint8_t{26});
  const std::size_t length = end == text.end() ? text.size() : static_cast<std::size_t>(end - text.begin()) + 1;
  return {reinterpret_cast<const char*>(text.data()), length};
}

void SetText(TextBuffer& buffer, std::string_view text) {
  const std::size_t n = std::min(text.size(), buffer.size());
  std::copy_n(reinterpret_cast<const std::uint8_t*>(text.data()), n, buffer.begin());
  if (n < text.size() || n == 0) std::copy(EmptyText.begin(), EmptyText.end(), buffer.end() - 3);
}

bool IsEmptyText(const TextBuffer& text) { return std::equal(EmptyText.begin(), EmptyText.end(), text.begin()); }

void SetHelpLine(int i, std::string_view text) {
  if (i < 0 || i >= HelpLineCount) return;
  HelpLines[static_cast<std::size_t>(i)] = std::string(text.substr(0, HelpLineLength));
}

void ClearHelpLines() {
  for (std::string& line : HelpLines) line.clear();
}

void ReadCommandKey() {
  LastChar = screen::GetKey();
  LastScan = LastChar == 0 ? screen::GetKey() : 0;
  if (screen::IsRcMachine() && LastChar == KeyCtrlP) {
    if (screen::PrintScreenRoutine) screen::PrintScreenRoutine();
    return;
  }
  KeyPending = true;
}

void NextSectionKey() {
  while (!KeyPending) ReadCommandKey();
  KeyPending = false;
}

bool IsNavigationKey() {
  if (LastChar == KeyEsc) return true;
  if (LastChar != 0) return false;
  switch (LastScan) {
    case ScanHome: case ScanUp: case ScanLeft: case ScanRight: case ScanDown:
    case ScanCtrlF2: case ScanAltF1: case ScanAltF7: case ScanF12:
      return true;
    default:
      return false;
  }
}

bool HasModel() { return !(IsEmptyText(ModelText) && IsEmptyText(ValuesText)); }

void ResetViewSettings() {
  ResetViewSettings(ViewSettings);
  CurrentCurve = 1;
}

namespace {

int WorkAreaBottom() {
  return screen::ScreenMaxY() - 5 * screen::CellHeight - settings::LayoutBottomMargin1 -
         settings::LayoutBottomMargin2;
}

}  // namespace

void SplitLayout() {
  const int maxX = screen::ScreenMaxX();
  screen::DefineWindow(1, 0, maxX / 2, settings::LayoutTopMargin, WorkAreaBottom());
  screen::DefineWindow(2, maxX / 2 + 1, maxX, settings::LayoutTopMargin, WorkAreaBottom());
}

void SingleLayout() {
  const int maxX = screen::ScreenMaxX();
  screen::DefineWindow(1, 0, maxX, settings::LayoutTopMargin, WorkAreaBottom());
  screen::DefineWindow(2, 0, maxX, settings::LayoutTopMargin, WorkAreaBottom());
}

void ShowTitleText(int size, std::string_view text, int justification, int x, int y) {
  // The stroked font is read once and kept outside the model's heap, so
  // there is no heap to give back after a large size.
  screen::SetTextSize(size, justification);
  screen::WriteTextAt(x, y, text);
  screen::ResetTextStyle();
}

void ResetWorkbenchState() {
  ModelText.fill(0);
  ValuesText.fill(0);
  std::copy(EmptyText.begin(), EmptyText.end(), ModelText.begin());
  std::copy(EmptyText.begin(), EmptyText.end(), ValuesText.begin());
  ResetViewSettings();
  ViewSettingsBackup = ViewSettings;
  SavedModelHead = SavedValuesHead = EmptyText;
  ModelName.clear();
  Unsaved = Compiled = ShowErrorsOnEntry = false;
  ModelStatus = 1;
  ValuesErrors = ModelErrors = nullptr;
  CurrentSection = ChoiceSection;
  OtherSection = DiskSection;
  WindowMode = 1;
  ScaledAxes = OtherScaledAxes = true;
  PlotPoints = false;
  SavedGraphMode = OtherSavedGraphMode = 0;
  ClearHelpLines();
  HelpWindowLines = 22;
  HelpShown = false;
  HelpKey = LastChar = LastScan = 0;
  KeyPending = QuitRequested = false;
  InputLastChar = InputLastScan = 0;
  InputChanged = false;
  InsertMode = true;
  InputCursor = 0;
  WorkString.clear();
}

}  // namespace vimra::workbench
