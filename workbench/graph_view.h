// The GRAF section: the model run and drawn as up to three curves against
// the x variable, step by step, while the user watches.
//
// The drawing itself is views/graph_drawing's, on the session's run, view
// settings and graph record; the routines below hand it those. The section
// adds the pace a person can follow, the key loop, the key strip, the
// picture kept across visits, and what each run leaves beside its picture
// (the kept runs, the deviation from measured data).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "views/graph_drawing.h"

namespace vimra::workbench {

struct GraphRecord {
  views::GraphDrawing drawing;
  // A drawing stopped with SPACE that can go on (one visit of the section).
  bool canResume = false;
};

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

// Ctrl-Right goes 1 -> 2 -> 3 -> 1, Ctrl-Left the other way.
std::uint8_t NextCurve(std::uint8_t curve, bool forward);

}  // namespace vimra::workbench
