#include "screen/readable_axes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "screen/screen_state.h"

namespace vimra::screen {
namespace {

using platform::Real6;

// The plain labels of the y axis over a range, as the readable axes write
// them with a decimal comma.
std::optional<std::vector<std::string>> PlainY(double yMin, double yMax) {
  Screen().cellWidth = 8;
  Screen().cellHeight = 9;
  Screen().axesMarginHeight = 13;
  Screen().currentWindow.innerHeight = 413;
  SetGraphRange(1, Real6::FromInt(0), Real6::FromInt(10), Real6::FromDouble(yMin), Real6::FromDouble(yMax));
  SelectGraphRange(-1);
  return PlainLabels(LayOutYAxis(4, 413), ',');
}

using Labels = std::vector<std::string>;

TEST(ReadableAxes, LabelsArePlainDecimalsWithTheDecimalsTheStepNeeds) {
  struct Case {
    double minimum, maximum;
    std::optional<Labels> labels;
  } cases[] = {
      {0, 0.06, Labels{"0,00", "0,02", "0,04"}},
      {-0.12, 0.12, Labels{"-0,10", "-0,05", "0,00", "0,05", "0,10"}},
      {0, 250, Labels{"0", "50", "100", "150", "200"}},
      {-2.5, 2.5, Labels{"-2", "-1", "0", "1", "2"}},
      {0, 25000, Labels{"0", "5000", "10000", "15000", "20000"}},
      // Too many characters either way: the power of ten stays.
      {0, 2.5e6, std::nullopt},
      {0, 2.5e-5, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(PlainY(c.minimum, c.maximum), c.labels) << c.minimum << " .. " << c.maximum;
}

TEST(ReadableAxes, TheDecimalSignIsTheOneGiven) {
  PlainY(0, 0.06);
  SetGraphRange(1, Real6::FromInt(0), Real6::FromInt(10), Real6::FromInt(-1), Real6::FromInt(1));
  SelectGraphRange(-1);
  EXPECT_EQ(PlainLabels(LayOutYAxis(4, 413), '.'), (Labels{"-1.0", "-0.5", "0.0", "0.5"}));
}

}  // namespace
}  // namespace vimra::screen
