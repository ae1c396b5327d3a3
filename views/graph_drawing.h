// A run drawn as up to three curves against the x variable, step by step,
// in the window that is selected: the picture GRAF shows and vimra-run
// writes.
//
// Drawing a run needs no keys: with the model compiled and the view
// settings and style as wanted, RedrawAxes(graph, true), StartDrawing(graph)
// and DrawStep(graph) n times (or until the run stops) give the picture F1
// gives, as fast as the machine goes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "analysis/data_file.h"
#include "engine/model_run.h"
#include "views/view_settings.h"

namespace vimra::views {

// What a drawing keeps between its steps: its owner keeps one for as long
// as the picture lasts.
struct GraphDrawing {
  // The variable numbers of the x variable and the three curves, found by
  // name when a run starts; 0 for a name the model does not have.
  std::uint8_t xNumber = 0;
  std::array<std::uint8_t, 3> yNumbers{};
  // What the last label drawing wrote, so that it can be erased.
  int lastXLabelLength = 0;
  int lastLegendLength = 0;
};

// How the curves and axes are drawn.
struct GraphStyle {
  bool scaledAxes = true;  // ticks and labels; otherwise the lines through the zero point
  bool plotPoints = false;  // points alone, no segments
  std::uint8_t currentCurve = 1;  // 1..3: the curve whose range the axes show
  std::uint8_t windowMode = 1;  // 1 half the screen's width, 2 the whole
  // Every curve in this dash, a run among others beside their legend; 0
  // the curves' usual lines.
  std::uint16_t runDash = 0;
  // Something else covers the window: the steps go to the hooks, and
  // nothing is drawn or cleared.
  bool hidden = false;
};

// What a drawing tells whoever keeps more of the run than its picture;
// each may be null.
struct DrawingHooks {
  void (*started)() = nullptr;  // the run has made its start step
  void (*stepped)() = nullptr;  // after every step of the run
  void (*cleared)() = nullptr;  // the plot area starts again
  void (*drawn)(const engine::StepState& state, bool startsPiece) = nullptr;  // a step is on the picture
};

// One drawing: the run, what is drawn of it and how, and where its faults go.
struct Graph {
  engine::ModelRun& run;
  const ViewSettingsRecord& view;
  GraphStyle style;
  GraphDrawing& drawing;
  engine::ErrorCode& status;
  DrawingHooks hooks;
  // The value set's text, where the readable axes find the units of their
  // titles; empty: no units.
  std::string_view valuesText;
};

// The title of the graph's window.
inline constexpr std::string_view GraphTitle = "GRAF";

// The line pattern of each curve while the setting GraphPatterns is on.
inline constexpr std::array<std::uint16_t, 3> CurvePatterns{0xFFFF, 0xE73E, 0xAAAA};

// The text colour and a solid line.
void UseTextStyle();

// Finds the variable numbers and starts a new run; a fault goes into status.
void StartRun(const Graph& graph);
// True once the run has ended, normally or by a fault.
bool RunStopped(const engine::ModelRun& run);
// Starts a run and plots its first computed step; false when the run
// stopped before it.
bool StartDrawing(const Graph& graph);
// One step of the run and its segment (or point) of every curve.
void DrawStep(const Graph& graph);

// The axes of the current curve's range, scaled (ticks and labels) or
// through the zero point, and the labels. full: the window is drawn anew
// (the curves go); otherwise only the axes and their labels are repainted
// over the curves.
void RedrawAxes(const Graph& graph, bool full);
// The x name at the x axis and the legend of the curves, current one first.
void ShowAxisLabels(const Graph& graph);
// The plot area cleared; the zero lines of unscaled axes and the labels
// drawn again.
void ClearGraph(const Graph& graph);

// The markers of measured points over the graph, in their curves' colours:
// each column matched to a curve's variable, inside the curve's range.
void DrawDataPoints(const analysis::DataFile& data, const ViewSettingsRecord& view);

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

}  // namespace vimra::views
