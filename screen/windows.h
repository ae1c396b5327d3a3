// The window system: five numbered windows with colours, frame, title bar and
// axes margin; text in cells; clearing at four levels; pop-ups that save and
// restore the screen under them. All drawing goes through the graphics
// library's viewport, so it is clipped to the current window.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/short_string.h"

namespace vimra::screen {

inline constexpr int WindowCount = 5;

struct WindowRecord {
  std::int16_t outerX = 0, outerY = 0, outerWidth = 0, outerHeight = 0;
  // The usable rectangle and viewport of the window.
  std::int16_t innerX = 0, innerY = 0, innerWidth = 0, innerHeight = 0;
  std::uint16_t foreground = 0;
  std::uint16_t background = 0;
  std::string title;
  bool framed = false;
  bool axesMargin = false;
  bool titleBar = false;
};

// The screen under a pop-up and the window's state when it opened. The
// buffers live beside the heap arena, not on it: a compilation releases the
// arena, and the pop-ups outlive compilations.
struct PopupSave {
  WindowRecord snapshot;
  std::vector<std::uint8_t> image;
  int x = 0;
  int y = 0;
  int x2 = 0;
  int y2 = 0;
  int bandRows = 0;
};

// The two replaceable primitives: clear the current viewport to the
// background colour, and fill a box in the current fill style. On a PC they
// are the graphics library's own. Per process: the graphics start-up sets
// them once for the machine.
extern void (*ClearRoutine)();
extern void (*FillRoutine)(int x1, int y1, int x2, int y2);
void LibraryClear();
void LibraryFill(int x1, int y1, int x2, int y2);

void DefineWindow(int n, int x1, int x2, int y1, int y2);
void SetWindowColours(int n, int foreground, int background);
void SetWindowTitle(int n, std::string_view title);
void SelectWindow(int n, bool saveCurrent);
int CurrentWindowNumber();
int WindowWidth();
int WindowHeight();
int ScreenMaxX();
int ScreenMaxY();
void UseFullScreenViewport();
void UseWindowViewport();
void SetForeground(int colour);

void ClearWindow(int level);
// The axes margin of the working copy, given back to the inner rectangle or
// taken from it (nothing is drawn or cleared).
void RemoveAxesMargin();
void ApplyAxesMargin();
void FrameWindow();
void DrawTitleBar(bool inverse);

void WriteAt(int column, int row, std::string_view text, bool wrap, bool inverse);
void WriteTextAt(int x, int y, std::string_view text);
void OutTextAt(int x, int y, std::string_view text);
void WriteScreenText(std::string_view text, int x, int y);
void DrawLine(int x1, int y1, int x2, int y2);
void EraseLine(int x1, int y1, int x2, int y2);
void DrawBox(int x1, int y1, int x2, int y2);
void FillBox(int x1, int y1, int x2, int y2);

// k lines of at most lineLength characters each, in pop-up window n.
void ShowPopup(int n, int lineLength, int count, const std::string* lines);
void ClosePopup(int n);
void ReserveWindowArea(int n);
void SaveWindowArea(int n, bool& ok);
void RestoreWindowArea(int n);
// Forgets every pop-up buffer (the heap they lived on is gone).
void ForgetPopupBuffers();

void ResetTextStyle();
void SetTextSize(int size, int justification);

std::string RepeatChar(int n, char c);
std::string Blanks(int n);

}  // namespace vimra::screen
