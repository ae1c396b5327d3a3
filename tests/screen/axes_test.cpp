#include "screen/axes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "screen/screen_state.h"
#include "screen/windows.h"

namespace vimra::screen {
namespace {

using platform::Real6;

Real6 R(double v) { return Real6::FromDouble(v); }

void UseRange(double xMin, double xMax, double yMin, double yMax, int width, int height) {
  Screen().currentWindow.innerWidth = static_cast<std::int16_t>(width);
  Screen().currentWindow.innerHeight = static_cast<std::int16_t>(height);
  SetGraphRange(1, R(xMin), R(xMax), R(yMin), R(yMax));
  SelectGraphRange(-1);
}

TEST(Axes, WorldCoordinatesMapToThePlotArea) {
  UseRange(0, 10, 0, 5, 400, 200);
  EXPECT_EQ(WorldToPixelX(R(0)), 0);
  EXPECT_EQ(WorldToPixelX(R(10)), 400);
  EXPECT_EQ(WorldToPixelX(R(2.5)), 100);
  EXPECT_EQ(WorldToPixelY(R(0)), 200);
  EXPECT_EQ(WorldToPixelY(R(5)), 0);
  EXPECT_EQ(WorldToPixelY(R(1)), 160);
  // Far-off values give huge but finite pixels; a zero span divides by nothing.
  EXPECT_EQ(WorldToPixelX(R(1E30)), 32767);
  EXPECT_EQ(WorldToPixelX(R(-1E30)), -32767);
  UseRange(3, 3, 0, 0, 400, 200);
  EXPECT_EQ(WorldToPixelX(R(3.5)), 32767);
  EXPECT_EQ(WorldToPixelX(R(2)), -32767);
  EXPECT_EQ(WorldToPixelY(R(0)), -32767);
}

TEST(Axes, Exponent10) {
  const std::pair<double, int> cases[] = {{0, 0},     {1, 0},   {9.99, 0}, {10, 1},     {250, 2},
                                          {-250, 2},  {0.5, -1}, {0.05, -2}, {3E-39, -38}, {2E37, 37}};
  for (const auto& [v, e] : cases) EXPECT_EQ(Exponent10(R(v)), e) << v;
}

std::vector<std::string> Labels(const AxisLayout& layout) {
  std::vector<std::string> labels;
  for (const AxisTick& tick : layout.ticks)
    if (!tick.label.empty()) labels.push_back(tick.label);
  return labels;
}

TEST(Axes, LabelsCarryACommonPowerOfTen) {
  Screen().cellWidth = 8;
  Screen().cellHeight = 9;
  Screen().axesMarginWidth = 50;
  Screen().axesMarginHeight = 13;
  // 0 .. 250 in four divisions: factor 10^2, steps of 0.50; the top of the
  // range lies in the top row, where no label goes.
  UseRange(0, 10, 0, 250, 600, 413);
  const AxisLayout y = LayOutYAxis(4, 413);
  EXPECT_EQ(y.exponent, 2);
  EXPECT_EQ(Labels(y), (std::vector<std::string>{" 0.00", " 0.50", " 1.00", " 1.50", " 2.00"}));
  // Ticks run upwards from the x axis and alternate minor and major.
  ASSERT_GE(y.ticks.size(), 2u);
  EXPECT_EQ(y.ticks[0].pixel, 400);
  EXPECT_TRUE(y.ticks[0].major);
  // A minimum larger in magnitude than the maximum sets the exponent.
  UseRange(0, 10, -5000, 20, 600, 413);
  EXPECT_EQ(LayOutYAxis(4, 413).exponent, 3);
  // The x axis: 0 .. 10 over 550 pixels, labelled up to 8.78: steps of 2.
  UseRange(0, 10, 0, 1, 600, 413);
  const AxisLayout x = LayOutXAxis(5, 600);
  EXPECT_EQ(x.exponent, 0);
  EXPECT_EQ(Labels(x), (std::vector<std::string>{" 0.00", " 2.00", " 4.00", " 6.00", " 8.00"}));
  EXPECT_EQ(x.ticks.front().pixel, Screen().axesMarginWidth);
}

TEST(Axes, ARangeWithoutSpanHasNoTicks) {
  UseRange(0, 10, 5, 5, 600, 413);
  EXPECT_TRUE(LayOutYAxis(4, 413).ticks.empty());
  UseRange(0, 10, 5, 1, 600, 413);
  EXPECT_TRUE(LayOutYAxis(4, 413).ticks.empty());
}

// Any two limits the 6-byte real can hold, in any window, lay out a bounded
// number of ticks: narrow spans far from zero, spans below the smallest
// real, the largest magnitudes, equal and inverted limits.
TEST(Axes, AnyPairOfLimitsLaysOutABoundedAxis) {
  Screen().cellWidth = 8;
  Screen().cellHeight = 9;
  Screen().axesMarginWidth = 50;
  Screen().axesMarginHeight = 13;
  const double largest = platform::MaxReal6().ToDouble();
  // One unit in the last place of a 40-bit mantissa at 1E10.
  const double ulpAt1E10 = 1.0 / 64;
  const std::pair<double, double> limits[] = {
      {1E10, 10000000000.1}, {0, 3E-39},         {-3E-39, 3E-39},        {5, 5},
      {5, 1},                {1E10, 1E10 + ulpAt1E10}, {-largest, largest}, {largest / 2, largest},
      {-largest, -largest / 3}, {1E-30, 1.0000001E-30},     {-1, 1E38},          {1.7E38, -1.7E38}};
  const std::pair<int, int> windows[] = {{600, 413}, {300, 100}, {60, 20}, {0, 0}, {-5, -5}, {32000, 32000}};
  for (const auto& [lo, hi] : limits) {
    for (const auto& [w, h] : windows) {
      UseRange(lo, hi, lo, hi, w, h);
      for (int divisions : {1, 4, 10, 0, -3, 1000000}) {
        const AxisLayout x = LayOutXAxis(divisions, w);
        const AxisLayout y = LayOutYAxis(divisions, h);
        const std::size_t bound = 2 * static_cast<std::size_t>(std::max(w, 0) + std::max(h, 0)) + 6;
        EXPECT_LE(x.ticks.size(), bound) << lo << " " << hi << " " << w;
        EXPECT_LE(y.ticks.size(), bound) << lo << " " << hi << " " << h;
      }
    }
  }
}

}  // namespace
}  // namespace vimra::screen
