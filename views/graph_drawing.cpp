/*
 * Carries a run onto the selected window as up to three curves over one x variable. StartRun finds
 * the variable numbers by name and makes the start step; StartDrawing goes on to the first
 * computed step and plots it, and DrawStep then adds one point or segment per curve for each
 * further step. Each curve has its own graph range, which holds its scale and the point its next
 * segment starts from, so the order in which ranges are filled and selected matters throughout.
 * The Graph passed in is const, but its run, drawing and status are references that these
 * functions change. RedrawAxes has to come first, as it paints the axes and labels the curves are
 * drawn over.
 */
#include "views/graph_drawing.h"

#include <algorithm>
#include <span>
#include <string>

#include "engine/step_driver.h"
#include "graphics/bgi/graphics.h"
#include "platform/real6.h"
#include "screen/axes.h"
#include "screen/screen_state.h"
#include "screen/windows.h"
#include "settings/settings_file.h"
#include "views/readable_graph.h"

namespace vimra::views {

namespace bgi = platform::bgi;
using platform::Real6;

namespace {

constexpr int LegendRow = 10;
// The pattern line under a legend name, below its row.
constexpr int PatternDrop = 3;
// Half the side of a data point's marker, in pixels.
constexpr int MarkerReach = 2;

// Hooks may be null, so the hooks without arguments are called through here; drawn takes arguments
// and is tested where it is called.
void Notify(void (*hook)()) {
  if (hook) hook();
}

// The curve is 1 to 3 and the table counts from 0, so curve 2 takes CurvePatterns[1]. The pattern
// stays in force until the next SetLineStyle.
void UsePattern(int curve) {
  bgi::SetLineStyle(bgi::UserBitLn, CurvePatterns[static_cast<std::size_t>(curve - 1)], bgi::NormWidth);
}

// A curve's range from the view settings into its slot, made current. The copy
// in use goes back to its own slot first, so that no curve loses the point
// its next segment starts from.
void LoadCurveRange(const Graph& g, int curve) {
  const std::size_t i = static_cast<std::size_t>(curve - 1);
  screen::SelectGraphRange(screen::Screen().currentRangeNo);
  screen::SetGraphRange(curve, g.view.xMin, g.view.xMax, g.view.yMin[i],
                        g.view.yMax[i]);
  screen::SelectGraphRange(-curve);
}

// Unscaled axes are the lines x = 0 and y = 0 of the current curve's range.
void DrawZeroLines(const Graph& g) {
  // Zero is converted to pixels by the range in use, so the current curve's range has to be
  // selected before the two conversions.
  screen::SelectGraphRange(g.style.currentCurve);
  const int x = screen::WorldToPixelX(Real6());
  const int y = screen::WorldToPixelY(Real6());
  screen::DrawLine(x, 0, x, screen::WindowHeight());
  screen::DrawLine(0, y, screen::WindowWidth(), y);
}

void WriteText(int x, int y, std::string_view text) {
  // Even an empty text clears a column of the box around it.
  if (!text.empty()) screen::WriteTextAt(x, y, text);
}

// The shape tells the curves apart as well as the colour: a diagonal cross for 1, a square for 2,
// an upright cross for 3. With a reach of 2 a marker at x = 100 covers pixels 98 to 102.
void DrawMarker(int x, int y, int curve) {
  const int r = MarkerReach;
  switch (curve) {
    case 1:
      bgi::Line(x - r, y - r, x + r, y + r);
      bgi::Line(x - r, y + r, x + r, y - r);
      break;
    case 2:
      bgi::Rectangle(x - r, y - r, x + r, y + r);
      break;
    default:
      bgi::Line(x - r, y, x + r, y);
      bgi::Line(x, y - r, x, y + r);
      break;
  }
}

// The limits may come in either order: 10 and 0 accept the same values as 0 and 10, ends included.
// A NaN value fails both comparisons and is left out.
bool Within(double value, Real6 a, Real6 b) {
  const double low = std::min(a.ToDouble(), b.ToDouble());
  const double high = std::max(a.ToDouble(), b.ToDouble());
  return value >= low && value <= high;
}

}  // namespace

void UseTextStyle() {
  screen::SetForeground(settings::TextColour());
  bgi::SetLineStyle(bgi::SolidLn, 0, bgi::NormWidth);
}

// With current curve 2 and the names X, V, A the curves come as 2, 3, 1: V at column 0, slash at
// 1, A at 2, slash at 3, X at 4, length 5. Three names and two slashes fill the five pieces
// exactly. The pieces are views into the caller's names, which must outlive the legend.
Legend LayOutLegend(std::uint8_t currentCurve, const std::array<std::string_view, 3>& names) {
  Legend legend;
  for (int k = 0; k < 3; ++k) {
    const int curve = (currentCurve - 1 + k) % 3 + 1;
    const std::string_view name = names[static_cast<std::size_t>(curve - 1)];
    if (name.empty()) continue;
    if (k > 0) legend.pieces[static_cast<std::size_t>(legend.count++)] = {0, legend.length++, "/"};
    legend.pieces[static_cast<std::size_t>(legend.count++)] = {curve, legend.length, name};
    legend.length += static_cast<int>(name.size());
  }
  return legend;
}

bool RunStopped(const engine::ModelRun& run) { return run.current.RunState() == engine::Stopped; }

// The numbers are found anew for each run and put in the drawing, where every later step reads
// them.
void StartRun(const Graph& g) {
  g.drawing.xNumber = engine::FindVariable(g.run, g.view.xName.View());
  for (std::size_t i = 0; i < g.drawing.yNumbers.size(); ++i)
    g.drawing.yNumbers[i] = engine::FindVariable(g.run, g.view.yNames[i].View());
  engine::Step(g.run, true, g.status);
}

bool StartDrawing(const Graph& g) {
  StartRun(g);
  Notify(g.hooks.started);
  Notify(g.hooks.stepped);
  // A reference, not a copy: after the second Step below it shows that step's values and flags.
  const engine::StepState& state = g.run.current;
  // A clear asked for by the start step is carried out before the next step is computed; that
  // step's own request is looked at separately further down.
  if (state.flags & engine::ClearScreenRequest) ClearGraph(g);
  if (!RunStopped(g.run)) engine::Step(g.run, false, g.status);
  Notify(g.hooks.stepped);
  if (RunStopped(g.run)) return false;
  if (state.flags & engine::ClearScreenRequest) ClearGraph(g);
  for (int curve = 1; curve <= 3; ++curve) {
    const std::uint8_t y = g.drawing.yNumbers[static_cast<std::size_t>(curve - 1)];
    // A curve without a value at this step gets neither a range nor a point.
    if (!state.present[y]) continue;
    screen::SetForeground(settings::GraphColour(curve));
    LoadCurveRange(g, curve);
    // While the window is hidden the range is still loaded, but no point is plotted.
    if (!g.style.hidden) screen::PlotPoint(state.values[g.drawing.xNumber], state.values[y]);
  }
  // The first point has nothing before it to be joined to, so it is reported as the start of a
  // piece.
  if (g.hooks.drawn) g.hooks.drawn(state, true);
  UseTextStyle();
  return true;
}

void DrawStep(const Graph& g) {
  engine::Step(g.run, false, g.status);
  Notify(g.hooks.stepped);
  const engine::StepState& state = g.run.current;
  // Comes before the test for a stopped run, so a last step that asks for a clear still gets it.
  if (state.flags & engine::ClearScreenRequest) ClearGraph(g);
  const std::uint8_t runState = state.RunState();
  if (runState == engine::Stopped) return;
  // A point alone, or a segment from the last one (which, drawn from a point
  // to itself, would be that point again).
  const bool pointOnly = g.style.plotPoints || runState == engine::CurveBreak;
  if (g.hooks.drawn) g.hooks.drawn(state, pointOnly);
  // The hooks above have had the step by now, so whoever records the run misses nothing while the
  // window is covered.
  if (g.style.hidden) return;
  const Real6 x = state.values[g.drawing.xNumber];
  for (int curve = 1; curve <= 3; ++curve) {
    const std::uint8_t y = g.drawing.yNumbers[static_cast<std::size_t>(curve - 1)];
    if (!state.present[y]) continue;
    screen::SetForeground(settings::GraphColour(curve));
    // A run's own dash goes before the curves' patterns. With neither, the line style stays as it
    // was, which after StartDrawing is solid.
    if (g.style.runDash != 0) bgi::SetLineStyle(bgi::UserBitLn, g.style.runDash, bgi::NormWidth);
    else if (settings::Settings().graphPatterns) UsePattern(curve);
    // The segment starts from the point kept in this curve's range; with another curve's range
    // selected it would start from that curve's last point and use its scale.
    screen::SelectGraphRange(curve);
    if (pointOnly) screen::PlotPoint(x, state.values[y]);
    else screen::PlotLineTo(x, state.values[y]);
  }
}

void ClearGraph(const Graph& g) {
  // The step that asked for it may have left a curve's colour and pattern.
  UseTextStyle();
  // Told before the test for a hidden window, so the hook hears of the clear even when nothing is
  // wiped on the screen.
  Notify(g.hooks.cleared);
  if (g.style.hidden) return;
  screen::ClearWindow(0);
  if (!g.style.scaledAxes) DrawZeroLines(g);
  ShowAxisLabels(g);
}

void RedrawAxes(const Graph& g, bool full) {
  UseTextStyle();
  // The old vertical line is found through the range still in use, so it must be erased before
  // LoadCurveRange puts in the new limits; afterwards its place could no longer be worked out.
  if (!full && !g.style.scaledAxes) {
    const int x = screen::WorldToPixelX(Real6());
    screen::EraseLine(x, 0, x, screen::WindowHeight());
  }
  LoadCurveRange(g, g.style.currentCurve);
  if (g.style.scaledAxes && settings::Settings().readableGraphs) {
    DrawReadableGraphAxes(g, full);
  } else if (g.style.scaledAxes) {
    // The first argument follows the window's width: 3 for windowMode 1 and 6 for windowMode 2.
    screen::DrawAxes(3 * g.style.windowMode, 4, false, full);
  } else {
    if (full) screen::FrameWindow();
    DrawZeroLines(g);
  }
  // A full redraw takes the curves away, so it counts as a cleared plot area for the hook too.
  if (full) {
    Notify(g.hooks.cleared);
    // Framing draws the title bar plain; this is the window the user works in.
    screen::DrawTitleBar(true);
  }
  ShowAxisLabels(g);
}

void ShowAxisLabels(const Graph& g) {
  UseTextStyle();
  const int cell = screen::Screen().cellWidth;
  // Scaled axes have the x name just above the window's bottom edge; unscaled ones have it just
  // above the line y = 0, with the legend just right of the line x = 0.
  int labelRow = screen::WindowHeight() - 2;
  int legendX = 4;
  if (!g.style.scaledAxes) {
    screen::SelectGraphRange(g.style.currentCurve);
    labelRow = screen::WorldToPixelY(Real6()) - 2;
    legendX = screen::WorldToPixelX(Real6()) + 2;
  }
  // The x name ends one cell before the right edge.
  const int labelEnd = screen::WindowWidth() - cell;
  // The old name ended at labelEnd, so its length gives its start: with a width of 320, cells of 8
  // and 4 characters that is 312 - 32 = 280.
  WriteText(labelEnd - g.drawing.lastXLabelLength * cell, labelRow,
            screen::Blanks(g.drawing.lastXLabelLength));
  WriteText(legendX, LegendRow, screen::Blanks(g.drawing.lastLegendLength));
  // A length of 0 would put the line's end one pixel left of its start.
  if (g.drawing.lastLegendLength > 0)
    screen::EraseLine(legendX, LegendRow + PatternDrop, legendX + g.drawing.lastLegendLength * cell - 1,
                      LegendRow + PatternDrop);

  const std::string xName = AxisTitle(g, g.view.xName.View());
  WriteText(labelEnd - static_cast<int>(xName.size()) * cell, labelRow, xName);
  // The length kept is that of the title as written, unit included, so that the next call blanks
  // all of it.
  g.drawing.lastXLabelLength = static_cast<int>(xName.size());

  // These strings own the text the legend's pieces point into, so they must live until the loop
  // below is done.
  const std::array<std::string, 3> titles{AxisTitle(g, g.view.yNames[0].View()), AxisTitle(g, g.view.yNames[1].View()),
                                          AxisTitle(g, g.view.yNames[2].View())};
  const Legend legend = LayOutLegend(g.style.currentCurve, {titles[0], titles[1], titles[2]});
  for (int p = 0; p < legend.count; ++p) {
    const LegendPiece& piece = legend.pieces[static_cast<std::size_t>(p)];
    const int x = legendX + piece.column * cell;
    screen::SetForeground(piece.curve == 0 ? settings::TextColour() : settings::GraphColour(piece.curve));
    WriteText(x, LegendRow, piece.text);
    if (piece.curve != 0 && settings::Settings().graphPatterns) {
      UsePattern(piece.curve);
      // The last pixel of the name's last cell: three characters of 8 pixels from x = 4 end at 27.
      const int end = x + static_cast<int>(piece.text.size()) * cell - 1;
      screen::DrawLine(x, LegendRow + PatternDrop, end, LegendRow + PatternDrop);
    }
  }
  g.drawing.lastLegendLength = legend.length;
  UseTextStyle();
}

// Markers can be put over a run in progress: the ranges, the range in use with its number, and the
// fault code are saved here and put back at the end, so the next segment of each curve starts
// where it would have.
void DrawDataPoints(const analysis::DataFile& data, const ViewSettingsRecord& view) {
  const std::span<const double> xs = analysis::Abscissae(data);
  // The curves' ranges carry the point each next segment starts from.
  const auto ranges = screen::Screen().graphRanges;
  const screen::GraphRange range = screen::Screen().currentRange;
  const int rangeNo = screen::Screen().currentRangeNo;
  const std::uint8_t fault = platform::RealFaultCode;
  bgi::SetLineStyle(bgi::SolidLn, 0, bgi::NormWidth);
  for (int curve = 1; curve <= 3; ++curve) {
    const std::size_t i = static_cast<std::size_t>(curve - 1);
    const std::string_view name = view.yNames[i].View();
    if (name.empty()) continue;
    const auto column = std::find_if(data.columns.begin(), data.columns.end(), [&](const analysis::DataColumn& c) {
      return !c.variable.empty() && analysis::SameName(c.variable, name);
    });
    // A curve needs a column of its own name, and the column that supplies the x values is not
    // drawn against itself.
    if (column == data.columns.end() ||
        static_cast<std::size_t>(column - data.columns.begin()) == data.abscissaColumn)
      continue;
    screen::SetGraphRange(curve, view.xMin, view.xMax, view.yMin[i], view.yMax[i]);
    screen::SelectGraphRange(-curve);
    screen::SetForeground(settings::GraphColour(curve));
    // The columns may differ in length; rows go on as long as both have a value.
    for (std::size_t row = 0; row < xs.size() && row < column->values.size(); ++row) {
      const double x = xs[row], y = column->values[row];
      // Tested as doubles before the conversion: a value between two Real6 limits is also within
      // Real6's range.
      if (!Within(x, view.xMin, view.xMax) || !Within(y, view.yMin[i], view.yMax[i]))
        continue;
      DrawMarker(screen::WorldToPixelX(Real6::FromDouble(x)), screen::WorldToPixelY(Real6::FromDouble(y)), curve);
    }
  }
  screen::Screen().graphRanges = ranges;
  screen::Screen().currentRange = range;
  screen::Screen().currentRangeNo = rangeNo;
  platform::RealFaultCode = fault;
  // The line style has been solid since the start of the function, so the colour alone needs
  // setting back.
  screen::SetForeground(settings::TextColour());
}

}  // namespace vimra::views
