// World coordinates of graph windows, points and lines in them, and the two
// axes with ticks, grid, labels and a power-of-ten factor.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/real6.h"

namespace vimra::screen {

struct GraphRange {
  platform::Real6 xMin;
  platform::Real6 yMin;
  platform::Real6 xSpan;
  platform::Real6 ySpan;
  platform::Real6 lastX;
  platform::Real6 lastY;
};

void SetGraphRange(int n, platform::Real6 xMin, platform::Real6 xMax, platform::Real6 yMin, platform::Real6 yMax);
// n > 0 saves the current copy first; a negative n switches to range |n|
// without saving.
void SelectGraphRange(int n);

int WorldToPixelX(platform::Real6 x);
int WorldToPixelY(platform::Real6 y);
void PlotPoint(platform::Real6 x, platform::Real6 y);
void PlotLineTo(platform::Real6 x, platform::Real6 y);

void DrawAxes(int xDivisions, int yDivisions, bool grid, bool fullRedraw);

// "*10" and the exponent raised above its end, the text ending at y.
void WriteFactor(int x, int y, int exponent);

// The power of ten of a value's leading digit.
int Exponent10(platform::Real6 v);

// One axis as DrawAxes lays it out: the common exponent and, along the axis,
// every tick (its pixel, whether it is a major one, and a major tick's label
// when it gets one).
struct AxisTick {
  int pixel = 0;
  bool major = false;
  std::string label;  // empty: no label
  double value = 0;   // a major tick's value in world units
};
struct AxisLayout {
  int exponent = 0;
  double step = 0;  // between major ticks, in world units
  std::vector<AxisTick> ticks;
};
// For the current range in a window of inner height h, or inner width w,
// before the margin.
AxisLayout LayOutYAxis(int divisions, int h);
AxisLayout LayOutXAxis(int divisions, int w);

}  // namespace vimra::screen
