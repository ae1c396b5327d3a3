/*
 * Moves a vertical line through the points of a kept run and writes the readings at the current
 * point in window 3. ValueCursor holds the loop: it picks the run, draws line and texts for the
 * current index, waits for a key and lets MoveCursor turn it into the next index. One CursorLine
 * lives as long as the loop and keeps the graph's pixels under the line, so each drawing erases
 * the old line first and the loop's end erases the last.
 */
#include "workbench/value_cursor.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "graphics/bgi/graphics.h"
#include "screen/axes.h"
#include "screen/low_level.h"
#include "screen/windows.h"
#include "settings/settings_file.h"
#include "workbench/graph_view.h"
#include "workbench/model_services.h"
#include "workbench/session.h"
#include "views/view_settings.h"
#include "workbench/workbench_state.h"

namespace vimra::workbench {

namespace bgi = platform::bgi;

namespace {

// Four significant digits, enough to read a curve off.
std::string ReadingText(platform::Real6 value) {
  // 2.5 gives "2,5" and 12345.6 gives "1,235e+04": the comma goes into the scientific form too.
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value.ToDouble());
  std::string reading(text);
  std::replace(reading.begin(), reading.end(), '.', ',');
  return reading;
}

constexpr int TextRow = 2;
constexpr int FirstColumn = 2;
constexpr int Gap = 3;

// The pixels under the line, to give back when it moves or goes.
struct CursorLine {
  // Below zero there is no line on the screen and nothing to give back.
  int x = -1;
  std::vector<int> under;
};

void EraseCursor(CursorLine& line) {
  if (line.x < 0) return;
  for (std::size_t y = 0; y < line.under.size(); ++y) bgi::PutPixel(line.x, static_cast<int>(y), line.under[y]);
  line.x = -1;
}

void DrawCursor(CursorLine& line, const KeptPoint& point) {
  // Erased before the pixels are read: at an end of the run the line can be redrawn at the same x,
  // and would otherwise save its own colour as the graph's.
  EraseCursor(line);
  screen::SelectGraphRange(Session().sections.CurrentCurve);
  const int x = screen::WorldToPixelX(point.x);
  // A point outside the window gets no line, while ValueCursor still shows its values.
  if (x < 0 || x > screen::WindowWidth()) return;
  line.x = x;
  line.under.resize(static_cast<std::size_t>(screen::WindowHeight() + 1));
  for (std::size_t y = 0; y < line.under.size(); ++y) line.under[y] = bgi::GetPixel(x, static_cast<int>(y));
  for (std::size_t y = 0; y < line.under.size(); ++y) bgi::PutPixel(x, static_cast<int>(y), settings::TextColour());
}

void ShowValues(const KeptPoint& point) {
  const int previous = screen::CurrentWindowNumber();
  screen::SelectWindow(3, true);
  screen::ClearWindow(0);
  for (const CursorText& text : CursorTexts(point)) {
    screen::SetForeground(text.curve == 0 ? settings::TextColour() : settings::GraphColour(text.curve));
    screen::WriteAt(text.column, TextRow, text.text, false, false);
  }
  screen::SetForeground(settings::TextColour());
  screen::WriteAt(FirstColumn, 4, "\x1b \x1a : Et trin.   CTRL \x1b / CTRL \x1a : Ti trin.   ESC : Skjul mark\x9bren.", false,
                  false);
  screen::SelectWindow(previous, false);
}

}  // namespace

std::vector<CursorText> CursorTexts(const KeptPoint& point) {
  std::vector<CursorText> texts;
  int column = FirstColumn;
  const auto add = [&](int curve, std::string text) {
    // Measured before text is moved from. "T = 2,5" takes 7 columns from column 2, so the next
    // text starts at 2 + 7 + 3 = 12.
    const int length = static_cast<int>(text.size());
    texts.push_back({curve, column, std::move(text)});
    column += length + Gap;
  };
  add(0, Session().viewSettings.xName.Str() + " = " + ReadingText(point.x));
  for (int curve = 1; curve <= 3; ++curve) {
    const std::size_t i = static_cast<std::size_t>(curve - 1);
    if (Session().viewSettings.yNames[i].Empty()) continue;
    add(curve, Session().viewSettings.yNames[i].Str() + " = " + (point.present & (1u << i) ? ReadingText(point.y[i]) : "-"));
  }
  return texts;
}

std::size_t MoveCursor(std::size_t index, int steps, std::size_t count) {
  if (count == 0) return 0;
  // Signed, so that index 3 with -10 steps becomes -7 and is clamped to 0. An empty run has
  // returned already, as its upper bound would be -1, below the lower.
  const long long moved = static_cast<long long>(index) + steps;
  return static_cast<std::size_t>(std::clamp<long long>(moved, 0, static_cast<long long>(count) - 1));
}

void ValueCursor() {
  const KeptRun* run = nullptr;
  for (auto kept = Session().keptRuns.runs.rbegin(); kept != Session().keptRuns.runs.rend() && !run; ++kept)
    if (!kept->points.empty()) run = &*kept;
  if (!run) {
    screen::Bell();
    return;
  }
  std::size_t index = run->points.size() - 1;
  CursorLine line;
  for (;;) {
    const KeptPoint& point = run->points[index];
    DrawCursor(line, point);
    ShowValues(point);
    ReadCommandKey();
    if (Session().key.LastChar == KeyEsc) break;
    if (Session().key.LastChar != 0) continue;
    const std::size_t count = run->points.size();
    switch (Session().key.LastScan) {
      case ScanLeft: index = MoveCursor(index, -1, count); break;
      case ScanRight: index = MoveCursor(index, 1, count); break;
      case ScanCtrlLeft: index = MoveCursor(index, -10, count); break;
      case ScanCtrlRight: index = MoveCursor(index, 10, count); break;
      default: break;
    }
  }
  EraseCursor(line);
  // The ESC is used up here; the space left in its place is no navigation key.
  Session().key.LastChar = KeySpace;
  Session().key.KeyPending = false;
  GraphStatusLine(GraphStatus::KeyLines);
}

}  // namespace vimra::workbench
