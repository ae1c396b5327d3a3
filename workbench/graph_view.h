// The GRAF section: the model run and drawn as up to three curves against
// the x variable, step by step, while the user watches.
//
// Drawing a run needs no keys: in a window that is defined and selected,
// with the model compiled and ViewSettings, ScaledAxes and PlotPoints as
// wanted, RedrawAxes(true), StartDrawing() and DrawStep() n times (or until
// the run stops) give the picture F1 gives, as fast as the machine goes.
// The section adds the pace a person can follow, the key loop, the key
// strip and the picture kept across visits.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vimra::workbench {

struct GraphRecord {
  // The variable numbers of the x variable and the three curves, found by
  // name when a run starts; 0 for a name the model does not have.
  std::uint8_t xNumber = 0;
  std::array<std::uint8_t, 3> yNumbers{};
  // A drawing stopped with SPACE that can go on (one visit of the section).
  bool canResume = false;
  // What the last label drawing wrote, so that it can be erased.
  int lastXLabelLength = 0;
  int lastLegendLength = 0;
};

// The line pattern of each curve while the setting GraphPatterns is on.
inline constexpr std::array<std::uint16_t, 3> CurvePatterns{0xFFFF, 0xE73E, 0xAAAA};

void GraphView(bool drawOnly);

// The window as the section opens it, before any key: the picture kept for
// this layout of the windows, else the axes alone.
void ShowGraphWindow();

// Finds the variable numbers and starts a new run; a fault goes into
// ModelStatus.
void StartRun();

// The axes of the current curve's range, scaled (ticks and labels) or
// through the zero point, and the labels. full: the window is drawn anew
// (the curves go, and with them the chance to resume); otherwise only the
// axes and their labels are repainted over the curves.
void RedrawAxes(bool full);
// The x name at the x axis and the legend of the curves, current one first.
void ShowAxisLabels();
// Starts a run and plots its first computed step. CanResume becomes true
// unless the run stopped at once.
void StartDrawing();
// One step of the run and its segment (or point) of every curve.
void DrawStep();
// True once the run has ended, normally or by a fault.
bool RunStopped();
// Draws at the pace of the settings until SPACE or the end of the run; H
// and a digit fire an event on the way, "+" and "-" change the pace. The
// end of a run shows its fault, if any. shown: steps drawn at once before
// (StartDrawing's), which count as drawn at the pace.
void DrawingLoop(std::int32_t shown = 0);
// The plot area cleared; the zero lines of unscaled axes and the labels
// drawn again.
void ClearGraph();

// What the drawing-state line of the key strip shows.
enum class GraphStatus : int {
  KeyLines = 0,     // the section's key lines alone
  ResumeHint = 1,   // key lines and "SPACE resumes"
  NoHint = 2,       // the hint removed, key lines left as they are
  Drawing = 3,      // "SPACE stops", "H fires an event"
  EventChoice = 4,  // which event
  Stopped = 5,      // key lines and "the calculations have stopped"
};
void GraphStatusLine(GraphStatus mode);

// The legend, piece by piece: the names of the curves that have one, the
// current curve first and the others in cyclic order, with a slash before
// each but the current curve's.
struct LegendPiece {
  int curve = 0;  // 1..3; 0 for a slash
  int column = 0;  // cells from the legend's start
  std::string_view text;
};
struct Legend {
  std::array<LegendPiece, 5> pieces{};
  int count = 0;
  int length = 0;  // in characters
};
Legend LayOutLegend(std::uint8_t currentCurve, const std::array<std::string_view, 3>& names);

// Ctrl-Right goes 1 -> 2 -> 3 -> 1, Ctrl-Left the other way.
std::uint8_t NextCurve(std::uint8_t curve, bool forward);

}  // namespace vimra::workbench
