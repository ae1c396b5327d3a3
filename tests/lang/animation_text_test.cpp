/*
 * Compiles animation texts in Danish against the names of a model and checks the objects or the
 * errors that come out. CompileSpring has to run first in a test, since it fills the shared model
 * in which the animation's expressions find their variables, function and table. Colour names are
 * looked up through a function passed in, so the tests bring their own small list. Texts and
 * messages are in cp865 inside the compiler and are converted at the edges.
 */
#include "lang/animation_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compile_helpers.h"

namespace vimra::lang {
namespace {

using testing::Model;
using testing::Text;

// Names arrive in capitals and in cp865, where 0x9D is Ø, so lysgrøn in a text is found here. The
// -1 is what leads to "Ukendt farve."
int Colours(std::string_view name) {
  if (name == "GUL") return 14;
  if (name == "LYSGR\x9dN") return 10;
  return -1;
}

// The spring's names, and a function and a table to reach through them.
void CompileSpring() {
  // Y, Q, R and S are left out, and the error tests use them as unknown names.
  const auto compiled = testing::Compile("M := 0.5\nK := 20\nX := 0.1\nV := 0\nT := 0\nDT := 0.02\nTAB := ARRAY(1, 2, 3)",
                                         "FUNC DOBBELT(A)\nRETURN 2 * A\nENDFUNC\nX, V := RK4(V, -K * X / M, T)\nT := T + DT");
  ASSERT_TRUE(compiled.valuesErrors.empty() && compiled.modelErrors.empty());
}

std::vector<std::string> Errors(std::string_view lines) {
  static std::string text;  // as the workbench keeps a text while its objects live
  text = Text(lines);
  std::vector<std::string> out;
  // The errors are a member of a temporary result, which the loop keeps alive until it ends. Only
  // copied strings leave the function, so the next call may overwrite the text.
  for (const AnimationError& e : CompileAnimation(Model(), text, Colours).errors)
    out.push_back(std::to_string(e.line) + ":" + std::to_string(e.column) + " " + platform::Cp865ToUtf8(e.message));
  return out;
}

TEST(AnimationText, EveryObjectCompilesItsArgumentsAgainstTheModelsNames) {
  CompileSpring();
  const std::string text = Text(
      "// kommentar\n"
      "VINDUE [-1 .. 1], [X - 1 .. 2 * X]\n"
      "KUGLE X, 0, 0.1 GUL\n"
      "PUNKT DOBBELT(X), TAB[2]\n"
      "LINJE 0, 0, X, V, lysgrøn  // farven efter et komma\n"
      "PIL X, 0, V, 0\n"
      "FJEDER 0, 0, X, 0\n"
      "SPOR T, X\n"
      "søjle 1, K\n"
      "TEKST -1, 1, \"Længde: \", X * 100\n"
      "TEKST 0, 1, \"uden tal\"\n");
  const AnimationText animation = CompileAnimation(Model(), text, Colours);
  ASSERT_TRUE(animation.Usable()) << animation.errors[0].message;
  using S = AnimationShape;
  const std::vector<S> shapes = {S::Window, S::Ball, S::Point, S::Line, S::Arrow,
                                 S::Spring, S::Trail, S::Bar,   S::Label, S::Label};
  ASSERT_EQ(animation.objects.size(), shapes.size());
  for (std::size_t k = 0; k < shapes.size(); ++k) {
    EXPECT_EQ(animation.objects[k].shape, shapes[k]) << k;
    EXPECT_EQ(animation.objects[k].line, k + 2) << k;
  }
  const AnimationObject& window = animation.objects[0];
  // The two ranges are stored as four arguments in a row, so 2 and 3 are the ends of the second
  // range.
  EXPECT_EQ(window.argumentCount, 4);
  EXPECT_EQ(DumpPostfix(Model(), window.arguments[2]), "X 1 -");
  EXPECT_EQ(DumpPostfix(Model(), window.arguments[3]), "2 X *");
  EXPECT_EQ(animation.objects[1].colour, 14);
  EXPECT_EQ(animation.objects[3].colour, 10);
  EXPECT_EQ(animation.objects[4].colour, NoColour);
  EXPECT_EQ(DumpPostfix(Model(), animation.objects[2].arguments[1]), "2 TAB[]");
  // The label keeps its small letters, unlike names, and stays in cp865, where 0x91 is æ.
  EXPECT_EQ(animation.objects[8].label, "L\x91ngde: ");
  // The label itself isn't counted: the place gives two arguments and the value after the text a
  // third.
  EXPECT_EQ(animation.objects[8].argumentCount, 3);
  EXPECT_EQ(DumpPostfix(Model(), animation.objects[8].arguments[2]), "X 100 *");
  EXPECT_EQ(animation.objects[9].label, "uden tal");
  EXPECT_EQ(animation.objects[9].argumentCount, 2);
  // The model's names are read, never added to.
  EXPECT_EQ(testing::FindName("LÆNGDE"), 0);
}

TEST(AnimationText, ErrorsStandAtTheirLineAndColumnInDanish) {
  CompileSpring();
  struct Case {
    const char* text;
    std::vector<std::string> errors;
  };
  // A missing symbol stands where the text before it ended, as in MODEL.
  const Case cases[] = {
      {"", {}},
      {"KVADRAT 1, 2", {"1:1 Dette er ikke et tilladt objekt."}},
      {"KUGLE X, Y, 0.1", {"1:10 Ukendt variabel."}},
      {"KUGLE X, 0", {"1:11 \",\" forventet."}},
      {"KUGLE X, 0,\nPUNKT 0, 0", {"1:12 Argument mangler."}},
      {"KUGLE X 0, 1", {"1:8 \",\" forventet."}},
      {"PUNKT X, 0 LILLA", {"1:12 Ukendt farve."}},
      {"PUNKT X, 0 GUL 7", {"1:16 Linjen skal slutte her."}},
      {"LINJE 0, 0, 1, (X", {"1:18 \")\" mangler."}},
      {"VINDUE [0, 1], [0 .. 1]", {"1:10 \"..\" forventet."}},
      {"VINDUE 0 .. 1, 0 .. 1", {"1:7 \"[\" forventet."}},
      {"TEKST 0, 0, tekst", {"1:13 Tekst i \"-tegn forventet."}},
      {"TEKST 0, 0, \"tekst", {"1:19 \"-tegn mangler."}},
      {"PIL X, 0, V / , 0", {"1:14 Operand forventet."}},
      {"SPOR X, EULER(V, T)", {"1:9 Integration ikke tilladt her !"}},
      {"PUNKT 1, 2 @", {"1:12 Illegalt tegn."}},
      // One error a line: the rest of a line in error is skipped, the next
      // line is compiled.
      {"KUGLE Q, R, S\nPUNKT 1 2\nPUNKT 0, 0", {"1:7 Ukendt variabel.", "2:8 \",\" forventet."}},
  };
  // The whole list is compared, so a second error caused by the first would fail as well.
  for (const Case& c : cases) EXPECT_EQ(Errors(c.text), c.errors) << c.text;
}

TEST(AnimationText, ATextWithErrorsHasNoObjectsAndDeepNestingIsAnError) {
  CompileSpring();
  static std::string text;
  text = Text("PUNKT 0, 0\nPUNKT 0, Q");
  // One wrong line empties the list, even though the line before it compiled.
  EXPECT_TRUE(CompileAnimation(Model(), text, Colours).objects.empty());
  const std::vector<std::string> deep = Errors("PUNKT " + std::string(500, '(') + "1, 0");
  ASSERT_FALSE(deep.empty());
  // Line and column are cut off, so the test doesn't depend on the depth at which the compiler
  // gives up.
  EXPECT_EQ(deep.back().substr(deep.back().find(' ') + 1), "For dyb indlejring af udtryk/sætninger.");
}

}  // namespace
}  // namespace vimra::lang
