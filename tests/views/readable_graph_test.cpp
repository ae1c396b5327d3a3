/*
 * Tests that UnitOf reads a variable's unit from the brackets in the comment on the line that
 * assigns it.
 */
#include "views/readable_graph.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace vimra::views {
namespace {

TEST(AxisTitles, TheUnitIsTheBracketsInTheCommentOfTheLineThatGivesTheName) {
  const std::string values =
      "// Et lod [kg] i en fjeder\r\nK := 20 // fjederkonstanten [N/m]\r\nKK := 1 // [m]\r\n"
      "X, V := 0.1, 0 // [m]\r\nT := 0 [0 .. 10]\r\nB := 0.4 // ingen enhed\r\n\x1a";
  // Lower-case k still finds K, T's brackets are a range outside a comment, and M has no line at
  // all.
  const std::pair<const char*, const char*> cases[] = {
      {"K", "N/m"}, {"k", "N/m"}, {"KK", "m"}, {"V", "m"}, {"T", ""}, {"B", ""}, {"M", ""},
  };
  for (const auto& [name, unit] : cases) EXPECT_EQ(UnitOf(values, name), unit) << name;
}

}  // namespace
}  // namespace vimra::views
