#include "views/run_legend.h"

#include <algorithm>
#include <array>

#include "graphics/bgi/graphics.h"
#include "screen/number_format.h"
#include "screen/screen_state.h"
#include "screen/windows.h"
#include "settings/settings_file.h"

namespace vimra::views {

namespace bgi = platform::bgi;

namespace {

// Solid, dashes, dash and dot, dots: told apart in any colour.
constexpr std::array<std::uint16_t, 4> RunDashes{0xFFFF, 0xF0F0, 0xFF18, 0xAAAA};
// The lines start below the curves' names and their patterns.
constexpr int FirstLineY = 24;
constexpr int SampleCells = 3;
// No more lines than the plot area has room for beside the curves.
constexpr std::size_t MostLines = 8;

}  // namespace

std::uint16_t RunDash(int index) { return RunDashes[static_cast<std::size_t>(index) % RunDashes.size()]; }

std::string DecimalText(platform::Real6 value) {
  std::string text = screen::FormatReal(value, 12, -1);
  text.erase(0, text.find_first_not_of(' '));
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

void DrawRunLegendLines(const std::vector<RunLegendLine>& lines) {
  std::size_t longest = 0;
  for (const RunLegendLine& line : lines) longest = std::max(longest, line.text.size());
  const int cell = screen::Screen().cellWidth;
  const int x = screen::WindowWidth() - (static_cast<int>(longest) + SampleCells + 2) * cell;
  const int lineHeight = screen::Screen().cellHeight + 2;
  const std::size_t first = lines.size() > MostLines ? lines.size() - MostLines : 0;
  for (std::size_t r = first; r < lines.size(); ++r) {
    const int y = FirstLineY + static_cast<int>(r - first) * lineHeight;
    // A text's cell ends at its y; the sample goes through the middle of it.
    const int sampleY = y - screen::Screen().cellHeight / 2;
    screen::SetForeground(settings::TextColour());
    screen::WriteTextAt(x, y, screen::Blanks(SampleCells + 1) + lines[r].text);
    screen::SetForeground(lines[r].colour);
    bgi::SetLineStyle(bgi::UserBitLn, lines[r].dash, bgi::NormWidth);
    screen::DrawLine(x, sampleY, x + SampleCells * cell - 2, sampleY);
  }
  screen::SetForeground(settings::TextColour());
  bgi::SetLineStyle(bgi::SolidLn, 0, bgi::NormWidth);
}

}  // namespace vimra::views
