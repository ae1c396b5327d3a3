// Arbitrary limits and window sizes for the graph axes: two 6-byte reals for
// each axis, a window's inner width and height and the divisions of each
// axis. The layout must end with a bounded number of ticks, and world to
// pixel must stay inside the screen coordinates.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/real6.h"
#include "screen/axes.h"
#include "screen/readable_axes.h"
#include "screen/screen_state.h"
#include "screen/windows.h"

namespace {

using namespace vimra;

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::int16_t Int16() { return static_cast<std::int16_t>(Byte() | Byte() << 8); }
  platform::Real6 Real() {
    std::array<std::uint8_t, 6> bytes{};
    for (std::uint8_t& b : bytes) b = Byte();
    return platform::Real6::FromBytes(bytes);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

void CheckBounded(const screen::AxisLayout& layout, int length) {
  if (layout.ticks.size() > 2 * static_cast<std::size_t>(std::max(length, 0)) + 4) std::abort();
  // The readable axes' labels: one a labelled tick, none too long.
  const auto plain = screen::PlainLabels(layout, ',');
  if (!plain) return;
  const auto labelled = std::count_if(layout.ticks.begin(), layout.ticks.end(),
                                      [](const screen::AxisTick& tick) { return !tick.label.empty(); });
  if (plain->size() != static_cast<std::size_t>(labelled)) std::abort();
  for (const std::string& text : *plain)
    if (text.empty() || text.size() > screen::MaxPlainLabel) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const platform::Real6 xMin = in.Real();
  const platform::Real6 xMax = in.Real();
  const platform::Real6 yMin = in.Real();
  const platform::Real6 yMax = in.Real();
  const int w = in.Int16();
  const int h = in.Int16();
  const int xDivisions = static_cast<std::int8_t>(in.Byte());
  const int yDivisions = static_cast<std::int8_t>(in.Byte());
  // The text cell and margins of the EGA and VGA screens.
  screen::Screen().cellWidth = 8;
  screen::Screen().cellHeight = 9;
  screen::Screen().axesMarginWidth = 50;
  screen::Screen().axesMarginHeight = 13;
  screen::Screen().currentWindow.innerWidth = static_cast<std::int16_t>(w);
  screen::Screen().currentWindow.innerHeight = static_cast<std::int16_t>(h);
  screen::SetGraphRange(1, xMin, xMax, yMin, yMax);
  screen::SelectGraphRange(-1);
  CheckBounded(screen::LayOutXAxis(xDivisions, w), w);
  CheckBounded(screen::LayOutYAxis(yDivisions, h), h);
  for (const platform::Real6 v : {xMin, xMax, yMin, yMax}) {
    const int px = screen::WorldToPixelX(v);
    const int py = screen::WorldToPixelY(v);
    if (px < -32767 || px > 32767 || py < -32767 || py > 32767) std::abort();
  }
  return 0;
}
