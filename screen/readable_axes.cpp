/*
 * Draws the axes of a graph window with one column of y labels for each scale. DrawReadableAxes
 * first lays out every scale and turns its ticks into texts, because the width of the margin
 * depends on the widest text of each column; only then does it draw lines, ticks and labels.
 * LabelsOf asks PlainLabels for decimals and falls back to mantissas with a common factor. The
 * axes are drawn in the window without its margin, which is taken off again at the end.
 */
#include "screen/readable_axes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graphics/bgi/graphics.h"
#include "screen/screen_state.h"
#include "screen/windows.h"

namespace vimra::screen {

namespace bgi = platform::bgi;

namespace {

// What one axis shows: plain labels, or the mantissas under their common
// power of ten.
struct AxisLabels {
  std::vector<std::string> texts;  // one a labelled tick
  bool plain = true;
  int exponent = 0;
  int width = 0;  // characters, the widest text or the factor
};

// Gives one text for each tick that has a label, in tick order; the drawing loops count on that to
// pair them up again. A label of blanks only becomes an empty text and still keeps its place.
AxisLabels LabelsOf(const AxisLayout& layout, char decimalSign) {
  AxisLabels labels;
  if (std::optional<std::vector<std::string>> plain = PlainLabels(layout, decimalSign)) {
    labels.texts = std::move(*plain);
  } else {
    labels.plain = false;
    labels.exponent = layout.exponent;
    for (const AxisTick& tick : layout.ticks) {
      if (tick.label.empty()) continue;
      std::string text = tick.label.substr(std::min(tick.label.size(), tick.label.find_first_not_of(' ')));
      std::replace(text.begin(), text.end(), '.', decimalSign);
      labels.texts.push_back(std::move(text));
    }
    labels.width = 3 + static_cast<int>(std::to_string(layout.exponent).size());
  }
  for (const std::string& text : labels.texts) labels.width = std::max(labels.width, static_cast<int>(text.size()));
  return labels;
}

// A scale's column ends this far left of the axis, past its ticks.
constexpr int ColumnGap = 7;
constexpr int MajorTick = 5;
constexpr int MinorTick = 2;

}  // namespace

std::optional<std::vector<std::string>> PlainLabels(const AxisLayout& layout, char decimalSign) {
  int decimals = 0;
  // A step of 0.05 has the logarithm -1.3, rounded down to -2, so two decimals; a step of 20 needs
  // none. The small addend keeps a power of ten such as 0.001 from gaining a decimal when its
  // logarithm comes out slightly below the whole number.
  if (layout.step > 0) decimals = std::max(0, -static_cast<int>(std::floor(std::log10(layout.step) + 1e-9)));
  std::vector<std::string> texts;
  for (const AxisTick& tick : layout.ticks) {
    if (tick.label.empty()) continue;
    // A zero computed as a sum of steps is no "-0,00".
    const double value = std::fabs(tick.value) < layout.step * 1e-6 ? 0.0 : tick.value;
    char buffer[MaxPlainLabel + 2];
    // snprintf returns the length the whole number would have needed, so a value cut off by the
    // buffer is still recognised as too long.
    const int length = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    if (length < 0 || static_cast<std::size_t>(length) > MaxPlainLabel) return std::nullopt;
    std::string text(buffer, static_cast<std::size_t>(length));
    std::replace(text.begin(), text.end(), '.', decimalSign);
    texts.push_back(std::move(text));
  }
  return texts;
}

void DrawReadableAxes(const std::vector<ReadableScale>& scales, int xDivisions, int yDivisions, bool fullRedraw,
                      int textColour, char decimalSign) {
  WindowRecord& window = Screen().currentWindow;
  const int entered = Screen().currentRangeNo;
  // Without a margin there is no width to keep, so such a window is framed even when no full
  // redraw was asked for. Both branches leave the viewport on the area including the margin.
  const bool framed = fullRedraw || !window.axesMargin;
  if (framed) {
    FrameWindow();
  } else {
    RemoveAxesMargin();
    UseWindowViewport();
  }
  const int cell = Screen().cellWidth;
  const int w = window.innerWidth;
  const int h = window.innerHeight;

  std::vector<AxisLayout> layouts;
  std::vector<AxisLabels> labels;
  for (std::size_t i = 0; yDivisions > 0 && i < scales.size(); ++i) {
    SelectGraphRange(-scales[i].range);
    layouts.push_back(LayOutYAxis(yDivisions, h));
    labels.push_back(LabelsOf(layouts.back(), decimalSign));
  }
  SelectGraphRange(-entered);

  if (framed) {
    // Two scales 4 and 5 characters wide in 8 pixel cells take 32 + 40 pixels and a gap of 4, so
    // 76; with the space for the ticks the margin becomes 84.
    int columns = 0;
    for (const AxisLabels& l : labels) columns += l.width * cell;
    columns += static_cast<int>(labels.size() > 1 ? labels.size() - 1 : 0) * (cell / 2);
    // Room at least for half of the x axis's first label.
    Screen().axesMarginWidth = std::max(columns + ColumnGap + 1, 4 * cell);
  } else {
    // Only the strips at the left and the bottom are wiped, so the curves in the plot area
    // survive.
    FillBox(0, 0, Screen().axesMarginWidth, h);
    FillBox(0, h - Screen().axesMarginHeight, w, h);
  }
  const int x0 = Screen().axesMarginWidth;
  const int y0 = h - Screen().axesMarginHeight;
  const int xe = w - 24;
  const int ye = Screen().cellHeight;
  SetForeground(textColour);
  bgi::Line(x0, y0, x0, ye);
  bgi::Line(x0, y0, xe, y0);

  // The columns from the axis leftwards, the last scale's nearest it.
  int right = x0 - ColumnGap;
  for (std::size_t i = labels.size(); i-- > 0;) {
    SetForeground(scales[i].colour);
    const int left = right - labels[i].width * cell;
    // Counts labelled ticks only, since texts has no entry for the others.
    std::size_t next = 0;
    for (const AxisTick& tick : layouts[i].ticks) {
      bgi::Line(x0 - (tick.major ? MajorTick : MinorTick), tick.pixel, x0 - 1, tick.pixel);
      if (tick.label.empty()) continue;
      const std::string& text = labels[i].texts[next++];
      const int x = right - static_cast<int>(text.size()) * cell;
      // A margin that kept its width may be too narrow for new labels; those that would start left
      // of the window are left out.
      if (x >= 0) WriteTextAt(x, tick.pixel + Screen().cellHeight / 2, text);
    }
    if (!labels[i].plain && left >= 0) WriteFactor(left, Screen().cellHeight + 2, labels[i].exponent);
    right = left - cell / 2;
  }

  // The colour is also stored in the window's record, so the window goes on in textColour and not
  // in the last scale's colour.
  SetForeground(textColour);
  if (xDivisions > 0) {
    const AxisLayout layout = LayOutXAxis(xDivisions, w);
    const AxisLabels x = LabelsOf(layout, decimalSign);
    // Where the plain axes write it.
    if (!x.plain) WriteFactor(w - 6 * cell - 2, h, x.exponent);
    std::size_t next = 0;
    for (const AxisTick& tick : layout.ticks) {
      bgi::Line(tick.pixel, y0, tick.pixel, y0 + 3);
      if (tick.label.empty()) continue;
      const std::string& text = x.texts[next++];
      WriteTextAt(tick.pixel - static_cast<int>(text.size()) * cell / 2, h, text);
    }
  }

  ApplyAxesMargin();
  UseWindowViewport();
}

}  // namespace vimra::screen
