/*
 * Compiles short right-hand sides and checks either the program they become or the messages they
 * raise. A test hands a declarations text and a model text to Compile, which returns the errors of
 * both and leaves the program in the model behind Model(). That model is shared between calls, so
 * a dump must be taken before the next Compile.
 */
#include "lang/expressions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compile_helpers.h"

namespace vimra::lang {
namespace {

using testing::Model;

using testing::Compile;

struct ExpressionCase {
  const char* values;  // declarations the expression needs
  const char* expression;
  const char* postfix;  // of the whole statement Y := expression
};

// The cases pin down how operators bind. MOD is stronger than *, so 7 * 5 MOD 3 takes 5 MOD 3
// first; ^ groups from the right, and a minus sign applies after ^ but before *. SIZE of a
// declared table becomes a plain number, here 10, and table arguments are named inside the
// operator.
TEST(Expressions, CompileToPostfixInPrecedenceOrder) {
  const ExpressionCase cases[] = {
      {"", "2 + 3 * 4 ^ 2", "2 3 4 2 ^ * + := Y"},
      {"", "2 ^ 3 ^ 2", "2 3 2 ^ ^ := Y"},
      {"", "7 * 5 MOD 3", "7 5 3 MOD * := Y"},
      {"", "-x ^ 2", "X 2 ^ NEG := Y"},
      {"", "-a * b", "A NEG B * := Y"},
      {"", "NOT a AND b", "A NOT B AND := Y"},
      {"", "a - (-b)", "A B NEG - := Y"},
      {"", "a < b AND c > d", "A B < C D > AND := Y"},
      {"", "a OR b OR c", "A B OR C OR := Y"},
      {"", "a - b - c", "A B - C - := Y"},
      {"", "a / b * c", "A B / C * := Y"},
      {"", "+a", "A := Y"},
      {"", "a = -1", "A 1 NEG = := Y"},
      {"", "SIN(x) + RANDOM", "X SIN RANDOM + := Y"},
      {"", "pi", "3.14159265359 := Y"},
      {"", ".5 + 1E3", "0.5 1000 + := Y"},
      {"T := ARRAY[10]", "T[i + 1]", "I 1 + T[] := Y"},
      {"T := ARRAY[10]", "T", "T := Y"},
      {"T := ARRAY[10]", "SIZE(T) * 2", "10 2 * := Y"},
      {"TX := ARRAY(1, 2, 3)\nTY := ARRAY(4, 5, 6)", "INTERPOLATE(x, TX, TY, 2)",
       "X 2 INTERPOLATE(TX,TY) := Y"},
      {"TX := ARRAY(1, 2, 3)\nTY := ARRAY(4, 5, 6)", "FIT(x, TX, TY, 1)", "X 1 FIT(TX,TY) := Y"},
      {"TX := ARRAY(1, 2, 3)\nTY := ARRAY(4, 5, 6)", "COEFF(TX, TY, 2, 1)", "2 1 COEFF4(TX,TY) := Y"},
  };
  for (const ExpressionCase& c : cases) {
    const auto result = Compile(c.values, std::string("Y := ") + c.expression);
    // If the declarations alone fail, modelErrors is empty and must not be indexed for the
    // message.
    EXPECT_TRUE(result.valuesErrors.empty() && result.modelErrors.empty())
        << c.expression << ": " << (result.modelErrors.empty() ? "" : result.modelErrors[0]);
    EXPECT_EQ(DumpPostfix(Model(), Model().roots.ModelProgram), c.postfix) << c.expression;
  }
}

struct ErrorCase {
  const char* values;
  const char* model;
  std::vector<std::string> errors;
};

// Positions are line:column. In y := a - -b the first minus is in column 8 and the message stands
// at 9, just behind it, not at the second minus in column 10.
TEST(Expressions, ReportTheirErrorsWhereTheyStand) {
  const ErrorCase cases[] = {
      {"", "y := a - -b", {"1:9 Operand forventet."}},
      {"", "y := SIN x", {"1:9 \"(\" mangler.", "1:11 \")\" forventet."}},
      {"", "y := (a + b", {"1:12 \")\" mangler."}},
      {"", "y := RANDOM(3)", {"1:12 Fejl i udtryk , (hvilken ?)"}},
      {"T := ARRAY[10]",
       "y := SIZE(T, 2)",
       {"1:14 Identifier forventet.", "1:14 \")\" forventet.", "1:14 For få/mange parametre.",
        "1:14 Fejl i udtryk , (hvilken ?)"}},
      {"TX := ARRAY(1)\nTY := ARRAY(2)", "y := COEFF(TX, TY)", {"1:19 For få/mange parametre."}},
      {"", "y := SIZE(U)", {"1:13 Tabellen har ingen størrelse endnu."}},
      {"", "X, V := INTEGRATE(V, A, T)", {"1:25 Skridtlængden mangler - \"DT\"."}},
      {"DT := 1", "X := INTEGRATE(V, T) + 1", {"1:22 Dette er ikke tilladt efter integration."}},
      {"DT := 1", "Y := 2 * EULER(V, T)", {"1:10 Integration ikke tilladt her !"}},
      {"", "y := 1e", {"1:6 Fejl i konstant."}},
      {"", "y := ", {"1:5 Operand forventet."}},
  };
  for (const ErrorCase& c : cases) {
    const auto result = Compile(c.values, c.model);
    EXPECT_TRUE(result.valuesErrors.empty()) << c.model;
    EXPECT_EQ(result.modelErrors, c.errors) << c.model;
  }
}

TEST(Expressions, SizeOfACoefficientTableIsZeroUntilTheEngineFillsIt) {
  const auto result = Compile("TX := ARRAY(1, 2, 3)\nTY := ARRAY(4, 5, 6)\nC := COEFF(TX, TY, 2)", "Y := SIZE(C)");
  EXPECT_TRUE(result.valuesErrors.empty() && result.modelErrors.empty());
  // SIZE is settled while the model text compiles, when C still has size 0, so the program holds
  // the constant 0.
  EXPECT_EQ(DumpPostfix(Model(), Model().roots.ModelProgram), "0 := Y");
}

TEST(Expressions, UserFunctionsAreFoundBeforeVariablesAndCountTheirArguments) {
  const char* values = "FUNC F(A, B)\n  RETURN A * B\nENDFUNC F\nFUNC G\n  RETURN 7\nENDFUNC";
  auto result = Compile(values, "Y := F(2, 3) + G");
  EXPECT_TRUE(result.valuesErrors.empty() && result.modelErrors.empty());
  EXPECT_EQ(DumpPostfix(Model(), Model().roots.ModelProgram), "2 3 CALL F CALL G + := Y");
  // Parameters are numbered from the last one back: A is PARAM 1 and B is PARAM 0. The 2 after
  // RETURN equals the parameter count.
  EXPECT_EQ(DumpChain(Model(), Model().functions.entries[1].entry), "0 NULL\n1 PARAM 1\n2 PARAM 0\n3 *\n4 RETURN 2 end\n");
  result = Compile(values, "Y := F(2)");
  EXPECT_EQ(result.modelErrors, std::vector<std::string>{"1:10 For få/mange parametre."});
}

TEST(Expressions, DeepNestingEndsTheTextWithAMessageInsteadOfTheStack) {
  const std::string model = "y := " + std::string(5000, '(') + "1";
  const auto result = Compile("", model);
  // None of the 5000 parentheses is closed, yet a single message is expected: the depth limit must
  // end the text without a complaint for the open levels. The assertion also guards the index
  // below.
  ASSERT_EQ(result.modelErrors.size(), 1u);
  EXPECT_NE(result.modelErrors[0].find("For dyb indlejring"), std::string::npos);
}

}  // namespace
}  // namespace vimra::lang
