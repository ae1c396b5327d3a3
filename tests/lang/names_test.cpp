/*
 * Exercises the name table directly, then compiles whole texts with too little memory. Global
 * names and a function's parameters share one table of 35 places: AddName fills it from the front,
 * AddLocal from the back, and EndLocals gives the parameters' places back. Lookups return 0 when
 * nothing matches.
 */
#include "lang/names.h"

#include <gtest/gtest.h>

#include <string>

#include "compile_helpers.h"

namespace vimra::lang {
namespace {

using testing::Compile;
using testing::Messages;

TEST(Names, NewestEntryWinsAndLookupsIgnoreCase) {
  NameTableRecord names;
  ResetNames(names);
  EXPECT_EQ(AddName(names, "X", PlainVariable), 1);
  // Codes 0x92 and 0x91 are Æ and æ in code page 865. The literals are split because B and b would
  // otherwise be read as further hex digits.
  EXPECT_EQ(AddName(names, "\x92" "BLE", TableName), 2);
  EXPECT_EQ(AddName(names, "X", TableName), 3);
  EXPECT_EQ(FindName(names, "x"), 3);
  EXPECT_EQ(FindName(names, "\x91" "ble"), 2);
  EXPECT_EQ(KindOf(names, 3), TableName);
  EXPECT_EQ(FindName(names, "Y"), 0);
  // Index 0, the result of a failed lookup, can be passed to KindOf and counts as a plain
  // variable.
  EXPECT_EQ(KindOf(names, 0), PlainVariable);
}

TEST(Names, ParametersFillTheTableFromItsEnd) {
  NameTableRecord names;
  ResetNames(names);
  // 33 globals leave two places, so A and B fit and C does not.
  for (int i = 0; i < 33; ++i) AddName(names, "G" + std::to_string(i), PlainVariable);
  EXPECT_TRUE(AddLocal(names, "A"));
  EXPECT_TRUE(AddLocal(names, "B"));
  EXPECT_FALSE(AddLocal(names, "C"));
  EXPECT_EQ(AddName(names, "H", PlainVariable), 0);
  // FindLocal gives the parameter's number, counted from 1 in order of declaration, not its place
  // in the table.
  EXPECT_EQ(FindLocal(names, "A"), 1);
  EXPECT_EQ(FindLocal(names, "B"), 2);
  EXPECT_EQ(FindLocal(names, "G1"), 0);
  EndLocals(names);
  EXPECT_EQ(FindLocal(names, "B"), 0);
  EXPECT_EQ(AddName(names, "H", PlainVariable), 34);
}

TEST(Names, AShortHeapEndsTheTextWithAMessageWhereverItRunsOut) {
  const char* values = "M := 2\nDT := 0.01\nTAB := ARRAY[5](1, 2, 3, 4, 5)\nH1: X := 0\nFOR K := 1 TO 2 DO";
  const char* model = "IF X > 1 THEN\nY := 1\nELSE\nY := 2\nENDIF\nX, V := RK4(V, -X / M, T)\nZ := X [0 .. 10]";
  bool sawMessage = false;
  bool sawSuccess = false;
  const std::string valuesText = testing::Text(values);
  const std::string modelText = testing::Text(model);
  // The arena grows by 16 bytes a round until both texts compile without a message, so the
  // shortage strikes at many different points.
  for (std::size_t capacity = 0; capacity <= 16384 && !sawSuccess; capacity += 16) {
    CompiledModel small;
    small.arena = platform::Arena(capacity);
    const CompileErrors errors = CompileTexts(small, valuesText, modelText);
    if (!platform::HeapOk(small.arena)) continue;  // the lists are not to be read then
    const auto all = Messages(errors.values);
    const auto more = Messages(errors.model);
    if (all.empty() && more.empty()) {
      sawSuccess = true;
      continue;
    }
    for (const auto& list : {all, more})
      for (const std::string& message : list) {
        EXPECT_NE(message.find("For lidt lager."), std::string::npos) << capacity << ": " << message;
        sawMessage = true;
      }
  }
  // Without this check the loop could pass without having met a single shortage message.
  EXPECT_TRUE(sawMessage);
  EXPECT_TRUE(sawSuccess);
  EXPECT_EQ(Compile(values, model).modelErrors, std::vector<std::string>{});
}

}  // namespace
}  // namespace vimra::lang
