#include "screen/axes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/windows.h"

namespace vimra::screen {
namespace {

using platform::Real6;

Real6 R(double v) { return Real6::FromDouble(v); }

void UseRange(double xMin, double xMax, double yMin, double yMax, int width, int height) {
  CurrentWindow.innerWidth = static_cast<std::int16_t>(width);
  CurrentWindow.innerHeight = static_cast<std::int16_t>(height);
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
  CellWidth = 8;
  CellHeight = 9;
  AxesMarginWidth = 50;
  AxesMarginHeight = 13;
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
  EXPECT_EQ(x.ticks.front().pixel, AxesMarginWidth);
}

TEST(Axes, ARangeWithoutSpanHasNoTicks) {
  UseRange(0, 10, 5, 5, 600, 413);
  EXPECT_TRUE(LayOutYAxis(4, 413).ticks.empty());
  UseRange(0, 10, 5, 1, 600, 413);
  EXPECT_TRUE(LayOutYAxis(4, 413).ticks.empty());
}

}  // namespace
}  // namespace vimra::screen
