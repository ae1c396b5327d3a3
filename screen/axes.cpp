#include "screen/axes.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "graphics/bgi/graphics.h"
#include "screen/screen_state.h"
#include "screen/windows.h"

namespace vimra::screen {

namespace bgi = platform::bgi;
using platform::Real6;

namespace {

constexpr double OverflowLimit = 100000;

// The fraction of the span that v lies at; a zero or tiny span never divides
// by zero, and far-off values give huge but finite fractions.
double Fraction(Real6 value, Real6 minimum, Real6 span) {
  double v = value.ToDouble();
  double m = minimum.ToDouble();
  double s = span.ToDouble();
  double limit = 0;
  if (std::fabs(s) > 1) {
    v /= s;
    m /= s;
    s = 1;
    limit = OverflowLimit;
  } else {
    limit = OverflowLimit * s;
  }
  if (m - limit < v && v < m + limit) return (v - m) / s;
  return v >= m ? OverflowLimit : -OverflowLimit;
}

int ToPixel(double r) {
  if (r > 32767) return 32767;
  if (r < -32767) return -32767;
  return static_cast<int>(std::trunc(r));
}

// Pixels saturate at the screen coordinates' limits, so that a tick far off
// the axis is still an int and sums of two of them cannot overflow.
int RoundPixels(double v) {
  if (!(v > -32767)) return -32767;
  if (v > 32767) return 32767;
  return static_cast<int>(v >= 0 ? std::floor(v + 0.5) : -std::floor(-v + 0.5));
}

int SignOf(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// One axis in scaled units: A its minimum, B its span, P units per pixel.
struct Scale {
  double a = 0;
  double b = 0;
  double p = 0;
  double step = 1;
  double first = 0;
};

// T rounded to the nearest multiple of the step, halves away from zero.
double Nearest(double t, double step) { return std::trunc(t / step + SignOf(t) * 0.5) * step; }

void ChooseStep(int divisions, int pixels, Scale& s) {
  long m = 100;
  long d = 5;
  // A step that would just fill the axis counts as too big: 0 .. 250 in four
  // divisions gets steps of 50, not 100.
  while (static_cast<double>(m * d) * (divisions - 1.5) >= s.b * (1 - 1e-9)) {
    if (d == 1) {
      d = 5;
      m /= 10;
    } else {
      d /= 2;
    }
    if (m == 0) break;
  }
  s.step = (divisions == 1 || m == 0) ? 1 : static_cast<double>(d * m);
  // A pixel narrower than the last place of A would leave T where it is; the
  // walk never goes further than the axis is long.
  double t = s.a;
  for (int n = 0; n <= pixels && std::fabs(t - Nearest(t, s.step)) > s.p && t < s.a + s.b; ++n) t += s.p;
  s.first = t;
}

std::string Label(double t, double step) {
  const Real6 r = Real6::FromDouble(Nearest(t, step) / 100);
  return platform::RealToFixed(r, 5, 2);
}

// A major tick's value and the step in world units, for labels of another form.
double WorldValue(double t, const Scale& s, int exponent) { return Nearest(t, s.step) / 100 * std::pow(10.0, exponent); }
double WorldStep(const Scale& s, int exponent) { return s.step / 100 * std::pow(10.0, exponent); }

void Tick(int x1, int y1, int x2, int y2, bool grid, int gridX, int gridY) {
  bgi::Line(x1, y1, x2, y2);
  if (!grid) return;
  bgi::SetLineStyle(bgi::DottedLn, 0, bgi::NormWidth);
  bgi::Line(x1, y1, gridX, gridY);
  bgi::SetLineStyle(bgi::SolidLn, 0, bgi::NormWidth);
}

// The common power of ten of an axis: that of the largest value the labels
// reach (the world extent of the labelled pixels), or of the minimum when
// that is larger in magnitude.
int AxisExponent(Real6 minimum, Real6 span, int labelledPixels, int pixels) {
  Real6 extent = Real6::FromDouble(span.ToDouble() * labelledPixels / (pixels != 0 ? pixels : 1));
  if (Abs(minimum) > Abs(minimum + extent)) extent = Real6();
  return Exponent10(minimum + extent);
}

Scale ScaleOf(Real6 minimum, Real6 span, int exponent, int pixels) {
  const double factor = std::pow(10.0, -exponent);
  Scale s;
  s.a = minimum.ToDouble() * factor * 100;
  s.b = span.ToDouble() * factor * 100;
  s.p = pixels != 0 ? s.b / pixels : s.b;
  return s;
}

}  // namespace

void WriteFactor(int x, int y, int exponent) {
  WriteTextAt(x, y, "*10");
  WriteTextAt(x + 3 * Screen().cellWidth, y - 2, std::to_string(exponent));
}

void SetGraphRange(int n, Real6 xMin, Real6 xMax, Real6 yMin, Real6 yMax) {
  if (n < 1 || n > 5) return;
  GraphRange& r = Screen().graphRanges[static_cast<std::size_t>(n)];
  r.xMin = xMin;
  r.yMin = yMin;
  r.xSpan = xMax - xMin;
  r.ySpan = yMax - yMin;
}

void SelectGraphRange(int n) {
  const int target = n < 0 ? -n : n;
  if (target < 1 || target > 5) return;
  if (n > 0) Screen().graphRanges[static_cast<std::size_t>(Screen().currentRangeNo)] = Screen().currentRange;
  Screen().currentRangeNo = target;
  Screen().currentRange = Screen().graphRanges[static_cast<std::size_t>(target)];
}

int WorldToPixelX(Real6 x) {
  return ToPixel(WindowWidth() * Fraction(x, Screen().currentRange.xMin, Screen().currentRange.xSpan));
}

int WorldToPixelY(Real6 y) {
  return ToPixel(WindowHeight() * (1 - Fraction(y, Screen().currentRange.yMin, Screen().currentRange.ySpan)));
}

void PlotPoint(Real6 x, Real6 y) {
  bgi::PutPixel(WorldToPixelX(x), WorldToPixelY(y), bgi::GetColor());
  Screen().currentRange.lastX = x;
  Screen().currentRange.lastY = y;
}

void PlotLineTo(Real6 x, Real6 y) {
  bgi::Line(WorldToPixelX(Screen().currentRange.lastX), WorldToPixelY(Screen().currentRange.lastY), WorldToPixelX(x),
            WorldToPixelY(y));
  Screen().currentRange.lastX = x;
  Screen().currentRange.lastY = y;
}

int Exponent10(Real6 v) {
  const double magnitude = std::fabs(v.ToDouble());
  if (magnitude == 0) return 0;
  const int k = static_cast<int>(std::trunc(std::fabs(std::log(magnitude) / std::log(10.0))));
  if (magnitude >= 1) return k;
  return k >= 38 ? -k : -k - 1;
}

AxisLayout LayOutYAxis(int divisions, int h) {
  AxisLayout layout;
  const int y0 = h - Screen().axesMarginHeight;
  const int ye = Screen().cellHeight;
  layout.exponent =
      AxisExponent(Screen().currentRange.yMin, Screen().currentRange.ySpan, y0 - ye - Screen().cellHeight, y0);
  Scale s = ScaleOf(Screen().currentRange.yMin, Screen().currentRange.ySpan, layout.exponent, y0);
  // A span of 0 or below, or an axis without length, has no ticks: the walk
  // along the axis would never end.
  if (s.b <= 0 || y0 <= ye) return layout;
  ChooseStep(divisions, y0, s);
  layout.step = WorldStep(s, layout.exponent);
  const int half = RoundPixels(y0 * (s.step / 2) / s.b);
  double t = s.first;
  int pos = y0 - RoundPixels(y0 * (t - s.a) / s.b);
  // Steps far below a pixel (a span narrow beside its minimum) would put
  // ticks on the same pixels without end: no more majors than pixels.
  for (int majors = 0; pos > ye && majors <= y0 - ye; ++majors) {
    if (pos + half < y0) layout.ticks.push_back({pos + half, false, {}, 0});
    layout.ticks.push_back({pos, true, ye + Screen().cellHeight < pos ? Label(t, s.step) : std::string(),
                            WorldValue(t, s, layout.exponent)});
    t += s.step;
    pos = y0 - RoundPixels(y0 * (t - s.a) / s.b);
  }
  if (pos + half > ye + Screen().cellHeight) layout.ticks.push_back({pos + half, false, {}, 0});
  return layout;
}

AxisLayout LayOutXAxis(int divisions, int w) {
  AxisLayout layout;
  const int x0 = Screen().axesMarginWidth;
  const int xe = w - 24;
  const int plotWidth = w - x0;
  layout.exponent = AxisExponent(Screen().currentRange.xMin, Screen().currentRange.xSpan, xe - x0 - 43, plotWidth);
  Scale s = ScaleOf(Screen().currentRange.xMin, Screen().currentRange.xSpan, layout.exponent, plotWidth);
  if (s.b <= 0 || xe <= x0) return layout;
  ChooseStep(divisions, plotWidth, s);
  layout.step = WorldStep(s, layout.exponent);
  const int half = RoundPixels(plotWidth * (s.step / 2) / s.b);
  double t = s.first;
  int pos = x0 + RoundPixels(plotWidth * (t - s.a) / s.b);
  for (int majors = 0; pos < xe && majors <= xe - x0; ++majors) {
    if (pos - half > x0) layout.ticks.push_back({pos - half, false, {}, 0});
    layout.ticks.push_back({pos, true, pos < xe - 42 ? Label(t, s.step) : std::string(),
                            WorldValue(t, s, layout.exponent)});
    t += s.step;
    pos = x0 + RoundPixels(plotWidth * (t - s.a) / s.b);
  }
  if (pos - half < xe - 20) layout.ticks.push_back({pos - half, false, {}, 0});
  return layout;
}

void DrawAxes(int xDivisions, int yDivisions, bool grid, bool fullRedraw) {
  WindowRecord& window = Screen().currentWindow;
  if (fullRedraw || !window.axesMargin) {
    FrameWindow();
  } else {
    // Only the margin strips are repainted; the curves in the plot area stay.
    RemoveAxesMargin();
    UseWindowViewport();
    FillBox(0, 0, Screen().axesMarginWidth, window.innerHeight);
    FillBox(0, window.innerHeight - Screen().axesMarginHeight, window.innerWidth, window.innerHeight);
  }
  const int w = window.innerWidth;
  const int h = window.innerHeight;
  const int x0 = Screen().axesMarginWidth;
  const int y0 = h - Screen().axesMarginHeight;
  const int xe = w - 24;
  const int ye = Screen().cellHeight;
  bgi::Line(x0, y0, x0, ye);
  bgi::Line(x0, y0, xe, y0);

  if (yDivisions > 0) {
    const AxisLayout layout = LayOutYAxis(yDivisions, h);
    WriteFactor(1, Screen().cellHeight + 2, layout.exponent);
    for (const AxisTick& tick : layout.ticks) {
      Tick(x0, tick.pixel, x0 - 4, tick.pixel, grid, xe, tick.pixel);
      if (!tick.label.empty()) WriteTextAt(0, tick.pixel + Screen().cellHeight / 2, tick.label);
    }
  }
  if (xDivisions > 0) {
    const AxisLayout layout = LayOutXAxis(xDivisions, w);
    WriteFactor(w - x0, h, layout.exponent);
    for (const AxisTick& tick : layout.ticks) {
      Tick(tick.pixel, y0, tick.pixel, y0 + 3, grid, tick.pixel, ye);
      if (!tick.label.empty()) WriteTextAt(tick.pixel - 3 * Screen().cellWidth, h, tick.label);
    }
  }

  ApplyAxesMargin();
  UseWindowViewport();
}

}  // namespace vimra::screen
