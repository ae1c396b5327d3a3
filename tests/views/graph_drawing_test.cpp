#include "views/graph_drawing.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vimra::views {
namespace {

TEST(GraphLegend, TheCurrentCurveComesFirstAndASlashStandsBeforeEveryOther) {
  struct Case {
    std::array<std::string_view, 3> names;
    std::uint8_t current;
    std::string text;    // as written, each piece at its column
    std::string curves;  // the curve of each piece, "/" for a slash
  } cases[] = {
      {{"Y", "V", ""}, 1, "Y/V", "1/2"},
      {{"Y", "V", ""}, 2, "V/Y", "2/1"},
      // The current curve has no variable: the slash still tells that the
      // first name is not the current one.
      {{"Y", "V", ""}, 3, "/Y/V", "/1/2"},
      {{"A", "BB", "CCC"}, 2, "BB/CCC/A", "2/3/1"},
      {{"", "", "X"}, 1, "/X", "/3"},
      {{"", "", ""}, 1, "", ""},
  };
  for (const Case& c : cases) {
    const Legend legend = LayOutLegend(c.current, c.names);
    std::string text(static_cast<std::size_t>(legend.length), '?');
    std::string curves;
    for (int p = 0; p < legend.count; ++p) {
      const LegendPiece& piece = legend.pieces[static_cast<std::size_t>(p)];
      text.replace(static_cast<std::size_t>(piece.column), piece.text.size(), piece.text);
      curves += piece.curve == 0 ? '/' : static_cast<char>('0' + piece.curve);
    }
    EXPECT_EQ(text, c.text) << c.text;
    EXPECT_EQ(curves, c.curves) << c.text;
  }
}

}  // namespace
}  // namespace vimra::views
