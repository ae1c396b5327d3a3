/*
 * Keeps five windows on the graphics screen and draws text, boxes and pop-ups in them. Drawing
 * uses a working copy of the selected window; SelectWindow stores that copy in the table and loads
 * another, while the Define and Set routines for numbered windows change only the table. Frame,
 * title bar and axes margin each shrink the inner rectangle, and a flag remembers that they did,
 * so that they can be given back. UseWindowViewport must follow a change of that rectangle before
 * anything is drawn. A pop-up saves the screen under its outer rectangle before it draws.
 */
#include "screen/windows.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "graphics/bgi/graphics.h"
#include "platform/dos.h"
#include "screen/low_level.h"
#include "screen/rc_video.h"
#include "screen/screen_state.h"

namespace vimra::screen {

namespace bgi = platform::bgi;

namespace {

// The library's images stop short of 64 KB, which a half-screen window of
// 16 colours on a 640 x 480 screen exceeds; such an area is kept as bands
// of rows, one image after the other in its buffer.
int BandRows(int x1, int y1, int x2, int y2) {
  // ImageSize answers 0 for an area too large for one image. The height is then halved, rounded
  // up, as from 480 to 240 to 120 rows, and ends at 1 at the latest.
  int rows = y2 - y1 + 1;
  while (rows > 1 && bgi::ImageSize(x1, y1, x2, y1 + rows - 1) == 0) rows = (rows + 1) / 2;
  return rows;
}

// Calls each with the first and last row of every band; the last one may be shorter. Steps of 200
// over rows 0 to 479 give 0-199, 200-399 and 400-479. The step must be at least 1, or the loop
// would not end.
template <class EachBand>
void ForEachBand(int y1, int y2, int rows, EachBand each) {
  for (int top = y1; top <= y2; top += rows) each(top, std::min(top + rows - 1, y2));
}

// The bytes for all bands together, or 0 when even a single row is too large for an image.
unsigned AreaSize(int x1, int y1, int x2, int y2) {
  unsigned size = 0;
  bool fits = true;
  ForEachBand(y1, y2, BandRows(x1, y1, x2, y2), [&](int top, int bottom) {
    const unsigned band = bgi::ImageSize(x1, top, x2, bottom);
    fits = fits && band != 0;
    size += band;
  });
  return fits ? size : 0;
}

int Monochrome(int colour) { return IsRcMachine() && colour != 0 ? 1 : colour; }

// Lets the routines that work on the inner rectangle draw in the outer one for a while. A second
// call must follow to put both back.
void SwapRectangles(WindowRecord& w) {
  std::swap(w.innerX, w.outerX);
  std::swap(w.innerY, w.outerY);
  std::swap(w.innerWidth, w.outerWidth);
  std::swap(w.innerHeight, w.outerHeight);
}

void Shift(std::int16_t& field, int by) { field = static_cast<std::int16_t>(field + by); }

// The box a text will cover, filled so that text never needs a cleared
// background (or, on an RC machine, inverted after the text is drawn).
void FillTextBox(int x, int y, std::string_view text, void (*fill)(int, int, int, int) = nullptr) {
  bgi::TextSettingsType settings;
  bgi::GetTextSettings(settings);
  const int w = bgi::TextWidth(text);
  const int h = bgi::TextHeight(text);
  // The justification codes are 0, 1 and 2 for left, centre and right, and for bottom, centre and
  // top, so half the size times the code is the offset. A text 40 wide and 8 high, centred on x
  // 100 with its bottom at 50, fills x 79 to 119 and y 41 to 49 on a PC, and x 80 to 120 and y 42
  // to 49 on an RC machine.
  int x0 = x - (w * settings.horiz) / 2;
  int y0 = y + (h * settings.vert) / 2;
  if (!IsRcMachine()) --x0;
  --y0;
  const int e = IsRcMachine() ? 1 : 0;
  (fill ? fill : FillRoutine)(x0, y0, x0 + w, y0 - h + e);
}

// Clears the window and draws a thick border three pixels inside it, with the title set into its
// top line. The inner rectangle then loses 5 pixels on each side, and 4 more at the top under a
// title. The framed flag is not set by this.
void DrawPopupFrame() {
  ClearWindow(3);
  bgi::SetLineStyle(bgi::SolidLn, 0, bgi::ThickWidth);
  bgi::Rectangle(3, 3, Screen().currentWindow.innerWidth - 3, Screen().currentWindow.innerHeight - 3);
  if (!Screen().currentWindow.title.empty()) {
    bgi::SetTextJustify(bgi::CenterText, bgi::CenterText);
    WriteTextAt((Screen().currentWindow.innerWidth + 1) / 2, 4, Screen().currentWindow.title);
    bgi::SetTextJustify(bgi::LeftText, bgi::BottomText);
    Shift(Screen().currentWindow.innerY, 4);
    Shift(Screen().currentWindow.innerHeight, -4);
  }
  Shift(Screen().currentWindow.innerX, 5);
  Shift(Screen().currentWindow.innerWidth, -10);
  Shift(Screen().currentWindow.innerY, 5);
  Shift(Screen().currentWindow.innerHeight, -10);
  bgi::SetLineStyle(bgi::SolidLn, 0, bgi::NormWidth);
  UseWindowViewport();
}

bool IsBreakCharacter(char c) { return std::string_view(" *+,-/:;=^").find(c) != std::string_view::npos; }

}  // namespace

void LibraryClear() { bgi::ClearViewPort(); }
void LibraryFill(int x1, int y1, int x2, int y2) { bgi::Bar(x1, y1, x2, y2); }

// Both start as the library's routines; OpenScreen replaces them on an RC machine.
void (*ClearRoutine)() = LibraryClear;
void (*FillRoutine)(int x1, int y1, int x2, int y2) = LibraryFill;

// Widths and heights are differences between inclusive corners: x from 0 to 639 gives a width of
// 639, and x plus width is the last pixel. Only the table entry changes. If the window is the
// current one, it must be selected again without saving, or the working copy overwrites the new
// definition.
void DefineWindow(int n, int x1, int x2, int y1, int y2) {
  if (n < 1 || n > WindowCount) return;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  WindowRecord& w = Screen().windowTable[static_cast<std::size_t>(n)];
  w.outerX = w.innerX = static_cast<std::int16_t>(x1);
  w.outerY = w.innerY = static_cast<std::int16_t>(y1);
  w.outerWidth = w.innerWidth = static_cast<std::int16_t>(x2 - x1);
  w.outerHeight = w.innerHeight = static_cast<std::int16_t>(y2 - y1);
  w.framed = w.axesMargin = w.titleBar = false;
}

void SetWindowColours(int n, int foreground, int background) {
  if (n < 1 || n > WindowCount) return;
  Screen().windowTable[static_cast<std::size_t>(n)].foreground = static_cast<std::uint16_t>(Monochrome(foreground));
  Screen().windowTable[static_cast<std::size_t>(n)].background = static_cast<std::uint16_t>(Monochrome(background));
}

void SetWindowTitle(int n, std::string_view title) {
  if (n < 1 || n > WindowCount) return;
  Screen().windowTable[static_cast<std::size_t>(n)].title = std::string(title.substr(0, 255));
}

// With saveCurrent the working copy goes back to its table entry first; without it, changes made
// since the window was selected are lost. Viewport and colours then follow the new window, but the
// fill style does not.
void SelectWindow(int n, bool saveCurrent) {
  if (n < 1 || n > WindowCount) return;
  if (saveCurrent) Screen().windowTable[static_cast<std::size_t>(Screen().currentWindowNo)] = Screen().currentWindow;
  Screen().currentWindow = Screen().windowTable[static_cast<std::size_t>(n)];
  Screen().currentWindowNo = n;
  UseWindowViewport();
  bgi::SetBkColor(Screen().currentWindow.background);
  bgi::SetColor(Screen().currentWindow.foreground);
}

int CurrentWindowNumber() { return Screen().currentWindowNo; }
int WindowWidth() { return Screen().currentWindow.innerWidth; }
int WindowHeight() { return Screen().currentWindow.innerHeight; }
int ScreenMaxX() { return bgi::GetMaxX(); }
int ScreenMaxY() { return bgi::GetMaxY(); }

void UseFullScreenViewport() { bgi::SetViewPort(0, 0, ScreenMaxX(), ScreenMaxY(), true); }

void UseWindowViewport() {
  const WindowRecord& w = Screen().currentWindow;
  bgi::SetViewPort(w.innerX, w.innerY, w.innerX + w.innerWidth, w.innerY + w.innerHeight, true);
}

void SetForeground(int colour) {
  Screen().currentWindow.foreground = static_cast<std::uint16_t>(Monochrome(colour));
  bgi::SetColor(Screen().currentWindow.foreground);
}

// Level 0 clears the plot area and leaves the rectangle as it is. From level 1 the axes margin is
// given back before clearing, and level 3 also returns a framed window to its whole outer
// rectangle.
void ClearWindow(int level) {
  WindowRecord& w = Screen().currentWindow;
  if (level <= 0) {
    // The axis lines are the left and bottom edge of the plot area; they stay.
    const bool margin = w.axesMargin;
    if (margin) {
      Shift(w.innerX, 1);
      Shift(w.innerWidth, -1);
      Shift(w.innerHeight, -1);
    }
    UseWindowViewport();
    ClearRoutine();
    if (margin) {
      Shift(w.innerX, -1);
      Shift(w.innerWidth, 1);
      Shift(w.innerHeight, 1);
    }
    UseWindowViewport();
    return;
  }
  RemoveAxesMargin();
  if (level >= 2 && w.titleBar) {
    Shift(w.innerY, -Screen().cellHeight);
    Shift(w.innerHeight, Screen().cellHeight);
    if (!w.framed) {
      Shift(w.innerY, -1);
      Shift(w.innerHeight, 1);
    }
    w.titleBar = false;
  }
  if (level >= 3 && w.framed) {
    w.innerX = w.outerX;
    w.innerY = w.outerY;
    w.innerWidth = w.outerWidth;
    w.innerHeight = w.outerHeight;
    w.framed = false;
  }
  UseWindowViewport();
  ClearRoutine();
}

// The margin's size is read from the screen record, not from the window, so it must still be the
// size that ApplyAxesMargin took. DrawReadableAxes therefore sets a new width only while the
// margin is off.
void RemoveAxesMargin() {
  WindowRecord& w = Screen().currentWindow;
  if (!w.axesMargin) return;
  Shift(w.innerX, -Screen().axesMarginWidth);
  Shift(w.innerWidth, Screen().axesMarginWidth);
  Shift(w.innerHeight, Screen().axesMarginHeight);
  w.axesMargin = false;
}

void ApplyAxesMargin() {
  WindowRecord& w = Screen().currentWindow;
  if (w.axesMargin) return;
  Shift(w.innerX, Screen().axesMarginWidth);
  Shift(w.innerWidth, -Screen().axesMarginWidth);
  Shift(w.innerHeight, -Screen().axesMarginHeight);
  w.axesMargin = true;
}

void FrameWindow() {
  ClearWindow(3);
  WindowRecord& w = Screen().currentWindow;
  bgi::Rectangle(0, 0, w.innerWidth, w.innerHeight);
  Shift(w.innerX, 1);
  Shift(w.innerY, 1);
  Shift(w.innerWidth, -2);
  Shift(w.innerHeight, -2);
  // Set before the title bar is drawn, because DrawTitleBar reads it to find how many rows are
  // left to reserve.
  w.framed = true;
  DrawTitleBar(false);
  UseWindowViewport();
}

// Draws the title across the top of the outer rectangle, and reserves rows for it only the first
// time, so it can be called again to switch between normal and inverse. With an empty title it
// removes an existing bar instead, unless the axes margin is on.
void DrawTitleBar(bool inverse) {
  WindowRecord& w = Screen().currentWindow;
  const int f = w.framed ? 1 : 0;
  const bool pc = !IsRcMachine();
  if (!w.title.empty()) {
    SwapRectangles(w);
    UseWindowViewport();
    if (inverse && pc) {
      // The box and the text's background are both painted in the fill style, so exchanging the
      // two colours gives inverse text. They are changed back after the title is drawn.
      bgi::SetFillStyle(bgi::SolidFill, w.foreground);
      bgi::SetColor(w.background);
    }
    FillBox(0, 0, w.innerWidth, Screen().cellHeight - 1);
    bgi::SetTextJustify(bgi::CenterText, bgi::CenterText);
    WriteTextAt((w.innerWidth + 1) / 2, 5, w.title);
    bgi::SetTextJustify(bgi::LeftText, bgi::BottomText);
    if (!inverse) {
      DrawBox(0, 0, w.innerWidth, Screen().cellHeight - 1);
    } else if (pc) {
      bgi::SetColor(w.foreground);
      bgi::SetFillStyle(bgi::SolidFill, w.background);
    } else {
      InvertBoxFast(0, 0, w.innerWidth, Screen().cellHeight - 1);
    }
    SwapRectangles(w);
    if (!w.titleBar) {
      // The bar covers cellHeight rows from the outer edge, and a frame has already taken the
      // first of them. With a cell 9 high a framed window moves from row 1 by 8, an unframed one
      // from row 0 by 9; both then start at row 9.
      Shift(w.innerY, Screen().cellHeight - f);
      Shift(w.innerHeight, -(Screen().cellHeight - f));
      w.titleBar = true;
    }
  } else if (w.titleBar && !w.axesMargin) {
    Shift(w.innerY, -(Screen().cellHeight - f));
    Shift(w.innerHeight, Screen().cellHeight - f);
    w.titleBar = false;
    SwapRectangles(w);
    UseWindowViewport();
    FillBox(f, f, w.innerWidth - f, Screen().cellHeight - 1);
    SwapRectangles(w);
  }
  UseWindowViewport();
}

// Writes in cells: column 0 is the left edge, and y is the bottom of the row. With wrap, a text
// too long is broken after the last break character that fits, or cut at the edge if there is
// none. In a window of width 79 with 8 pixel cells, nine characters fit from column 1, so "alpha
// beta gamma" becomes "alpha ", "beta " and "gamma" on three rows.
void WriteAt(int column, int row, std::string_view text, bool wrap, bool inverse) {
  if (wrap && (column - 1) * Screen().cellWidth > Screen().currentWindow.innerWidth) {
    column = 1;
    ++row;
  }
  std::string_view shown = text;
  if (wrap && (column + static_cast<int>(text.size()) - 1) * Screen().cellWidth > Screen().currentWindow.innerWidth) {
    const int fits = Screen().currentWindow.innerWidth / Screen().cellWidth + 1 - column;
    int breakAt = std::clamp(fits, 0, static_cast<int>(text.size()));
    while (breakAt > 0 && !IsBreakCharacter(text[static_cast<std::size_t>(breakAt - 1)])) --breakAt;
    if (breakAt == 0) breakAt = std::clamp(fits, 0, static_cast<int>(text.size()));
    // A column beyond the edge leaves nothing that fits; the whole text then
    // goes one row down instead of calling itself without end.
    if (breakAt > 0) {
      // The rest is wrapped in the same way, starting in the same column one row down.
      WriteAt(column, row + 1, text.substr(static_cast<std::size_t>(breakAt)), true, inverse);
      shown = text.substr(0, static_cast<std::size_t>(breakAt));
    }
  }
  const int x = column * Screen().cellWidth;
  const int y = row * Screen().cellHeight;
  const bool pc = !IsRcMachine();
  if (inverse && pc) {
    bgi::SetFillStyle(bgi::SolidFill, Screen().currentWindow.foreground);
    bgi::SetColor(Screen().currentWindow.background);
  }
  WriteTextAt(x, y, shown);
  if (inverse && pc) {
    bgi::SetFillStyle(bgi::SolidFill, Screen().currentWindow.background);
    bgi::SetColor(Screen().currentWindow.foreground);
  } else if (inverse) {
    // Uses the same box that WriteTextAt has just filled, so exactly the text and its background
    // are inverted.
    FillTextBox(x, y, shown, InvertBoxFast);
  }
}

void WriteTextAt(int x, int y, std::string_view text) {
  FillTextBox(x, y, text);
  bgi::OutTextXY(x, y, text);
}

void OutTextAt(int x, int y, std::string_view text) { bgi::OutTextXY(x, y, text); }

// The position counts from the corner of the screen, but the colours are those of the current
// window.
void WriteScreenText(std::string_view text, int x, int y) {
  UseFullScreenViewport();
  WriteTextAt(x, y, text);
  UseWindowViewport();
}

void DrawLine(int x1, int y1, int x2, int y2) { bgi::Line(x1, y1, x2, y2); }

void EraseLine(int x1, int y1, int x2, int y2) {
  const int colour = bgi::GetColor();
  bgi::SetColor(bgi::GetBkColor());
  bgi::Line(x1, y1, x2, y2);
  bgi::SetColor(colour);
}

void DrawBox(int x1, int y1, int x2, int y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  bgi::Rectangle(x1, y1, x2, y2);
}

// The fill style counts only for the library's routine; the RC machine's routine clears to black
// whatever the style is. That is why inverse text is inverted afterwards there.
void FillBox(int x1, int y1, int x2, int y2) { FillRoutine(x1, y1, x2, y2); }

// Saving comes before the frame, which clears the area. If it fails, nothing is drawn and the bell
// sounds three times instead. lines must hold count strings, and n must lie from 1 to WindowCount.
void ShowPopup(int n, int lineLength, int count, const std::string* lines) {
  const int remembered = Screen().currentWindowNo;
  SelectWindow(n, true);
  bool ok = false;
  SaveWindowArea(n, ok);
  if (ok) {
    DrawPopupFrame();
    for (int i = 1; i <= count; ++i) {
      const std::string& line = lines[i - 1];
      WriteAt(0, i, std::string_view(line).substr(0, static_cast<std::size_t>(std::max(lineLength, 0))), false,
              false);
    }
  } else {
    platform::WriteStdout("\a\a\a");
  }
  SelectWindow(remembered, true);
}

void ClosePopup(int n) {
  const int remembered = Screen().currentWindowNo;
  SelectWindow(n, true);
  RestoreWindowArea(n);
  SelectWindow(remembered, false);
}

// Sizes the buffer from the table entry. It is enlarged when needed but not made smaller, and it
// is emptied when the area cannot be kept, which SaveWindowArea reports as a failure.
void ReserveWindowArea(int n) {
  if (n < 1 || n > WindowCount) return;
  const WindowRecord& w = Screen().windowTable[static_cast<std::size_t>(n)];
  unsigned size = AreaSize(w.outerX, w.outerY, w.outerX + w.outerWidth, w.outerY + w.outerHeight);
  if (size != 0 && IsRcMachine()) size += 224;
  PopupSave& save = Screen().popupSaves[static_cast<std::size_t>(n)];
  if (size == 0) {
    save.image.clear();
    save.image.shrink_to_fit();
  } else if (save.image.size() < size) {
    save.image.resize(size);
  }
}

// Saves the outer rectangle of the working copy, so window n must be selected before the call. The
// rectangle is in screen coordinates and needs the full-screen viewport.
void SaveWindowArea(int n, bool& ok) {
  ReserveWindowArea(n);
  UseFullScreenViewport();
  PopupSave& save = Screen().popupSaves[static_cast<std::size_t>(n)];
  const WindowRecord& w = Screen().currentWindow;
  // The buffer is sized for the table's entry; a working copy larger than
  // that must not write beyond it.
  ok = !save.image.empty() &&
       AreaSize(w.outerX, w.outerY, w.outerX + w.outerWidth, w.outerY + w.outerHeight) <= save.image.size();
  if (ok) {
    save.x = w.outerX;
    save.y = w.outerY;
    save.x2 = w.outerX + w.outerWidth;
    save.y2 = w.outerY + w.outerHeight;
    // Corners and band height are kept with the image, so that restoring walks through the same
    // bands and finds each one where it was written.
    save.bandRows = BandRows(save.x, save.y, save.x2, save.y2);
    std::uint8_t* band = save.image.data();
    ForEachBand(save.y, save.y2, save.bandRows, [&](int top, int bottom) {
      bgi::GetImage(save.x, top, save.x2, bottom, band);
      band += bgi::ImageSize(save.x, top, save.x2, bottom);
    });
    save.snapshot = Screen().currentWindow;
  }
  UseWindowViewport();
}

void RestoreWindowArea(int n) {
  if (n < 1 || n > WindowCount) return;
  UseFullScreenViewport();
  const PopupSave& save = Screen().popupSaves[static_cast<std::size_t>(n)];
  // A buffer only reserved holds no picture yet.
  if (!save.image.empty() && save.bandRows > 0) {
    Screen().currentWindow = save.snapshot;
    const std::uint8_t* band = save.image.data();
    ForEachBand(save.y, save.y2, save.bandRows, [&](int top, int bottom) {
      bgi::PutImage(save.x, top, band, bgi::CopyPut);
      band += bgi::ImageSize(save.x, top, save.x2, bottom);
    });
  }
  UseWindowViewport();
}

void ForgetPopupBuffers() {
  for (PopupSave& save : Screen().popupSaves) save = PopupSave{};
}

// Text positions elsewhere count on this left and bottom justification, so routines that centre a
// title set it again afterwards.
void ResetTextStyle() {
  bgi::SetFillStyle(bgi::SolidFill, Screen().currentWindow.background);
  bgi::SetLineStyle(bgi::SolidLn, 0, bgi::NormWidth);
  bgi::SetTextJustify(bgi::LeftText, bgi::BottomText);
  bgi::SetTextStyle(bgi::DefaultFont, bgi::HorizDir, 1);
}

// A size of 0 or less returns to the normal style, and sizes above 10 count as 10. Up to 4 the
// default font is used, from 5 the triplex font. One code serves both directions: 0 is left and
// bottom, 1 centred, 2 right and top.
void SetTextSize(int size, int justification) {
  if (size > 10) size = 10;
  if (size <= 0) {
    ResetTextStyle();
    return;
  }
  bgi::SetTextJustify(justification, justification);
  bgi::SetTextStyle(size <= 4 ? bgi::DefaultFont : bgi::TriplexFont, bgi::HorizDir, size);
}

std::string RepeatChar(int n, char c) { return n <= 0 ? std::string() : std::string(static_cast<std::size_t>(n), c); }

std::string Blanks(int n) { return RepeatChar(n, ' '); }

}  // namespace vimra::screen
