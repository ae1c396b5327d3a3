/*
 * Runs small programs through the interpreter and checks their values, control flow and error
 * codes. Single expressions go through Evaluate, which is told whether to use the checking or the
 * plain evaluator; whole programs go through Load and a starting Step on the shared TheRun(),
 * after which Value reads the variables. An error comes back in err as its code times 256, and
 * testing::Code takes the code out again. Evaluator choice is a default that has to be set before
 * Load.
 */
#include "engine/interpreter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/operand_stack.h"
#include "engine_helpers.h"

namespace vimra::engine {
namespace {

using testing::TheRun;

using testing::Evaluate;
using testing::Load;
using testing::Value;

struct Case {
  const char* expression;
  double value;     // when code is 0
  // The code expected with extended checking, and below it the one without; 0 means that the value
  // counts. They can differ for one expression: 1E20 * 1E20 gives 18 when checking and 20 when
  // plain.
  int checkingCode;
  int plainCode;
};

TEST(Interpreter, OperatorsAndTheirRunTimeCodesInBothEvaluators) {
  // DIV rounds towards minus infinity and MOD follows it: -7 DIV 2 is -4, and -7 MOD 3 is 2, since
  // -7 = -3 * 3 + 2. The checking evaluator stops at 6E37 + 6E37 with code 16, while the plain one
  // still returns 1.2E38.
  const Case cases[] = {
      {"2 ^ 0.5", 1.41421356237, 0, 0},
      {"(-8) ^ (1/3)", 0, 6, 6},
      {"(-2) ^ 3", -8, 0, 0},
      {"(-2) ^ (-1)", -0.5, 0, 0},
      {"(-2) ^ 2", 4, 0, 0},
      {"0 ^ 0", 1, 0, 0},
      {"0 ^ (-1)", 0, 0, 0},
      {"10 ^ (-100)", 0, 0, 0},
      {"10 ^ 40", 0, 19, 11},
      {"2 ^ 1000", 0, 19, 11},
      {"7 MOD 3", 1, 0, 0},
      {"-7 MOD 3", 2, 0, 0},
      {"-6 MOD 3", 0, 0, 0},
      {"7 DIV 2", 3, 0, 0},
      {"-7 DIV 2", -4, 0, 0},
      {"1 / 0", 0, 5, 5},
      {"1 MOD 0", 0, 5, 5},
      {"1 DIV 0", 0, 5, 5},
      {"1E37 + 1E37", 2E37, 0, 0},
      {"6E37 + 6E37", 1.2E38, 16, 0},
      {"6E37 - (-6E37)", 1.2E38, 15, 0},
      {"6E37 - 6E37", 0, 0, 0},
      {"1E20 * 1E20", 0, 18, 20},
      {"1E30 * 1E30", 0, 18, 20},
      {"1E30 / 1E-10", 0, 17, 20},
      {"1E-30 MOD 1E-38", 0, 0, 0},
      {"1E30 MOD 1E-10", 0, 13, 20},
      {"1E30 DIV 1E-10", 0, 14, 20},
      {"3 > 2", 1, 0, 0},
      {"2 > 3", 0, 0, 0},
      {"2 >= 2", 1, 0, 0},
      {"2 <> 2", 0, 0, 0},
      {"NOT 5", 0, 0, 0},
      {"NOT 0", 1, 0, 0},
      {"2 AND 0", 0, 0, 0},
      {"0 OR -1", 1, 0, 0},
      {"-(0)", 0, 0, 0},
  };
  for (const Case& c : cases) {
    for (const bool checking : {true, false}) {
      const auto result = Evaluate(c.expression, checking);
      const int expected = checking ? c.checkingCode : c.plainCode;
      EXPECT_EQ(result.code, expected) << c.expression << (checking ? " (checking)" : " (plain)");
      if (expected == 0) {
        // The tolerance is relative above 1 and absolute below: 1.2E38 may be off by 1.2E29, but
        // 0.5 by no more than 1e-9.
        EXPECT_NEAR(result.value, c.value, 1e-9 * std::max(1.0, std::fabs(c.value))) << c.expression;
      }
    }
  }
}

TEST(Interpreter, WholePowersAreExact) {
  // Compared without a tolerance, so a whole power that is off in its last bits fails here, though
  // it would pass the table above.
  EXPECT_EQ(Evaluate("2 ^ 3", true).value, 8);
  EXPECT_EQ(Evaluate("(-2) ^ 3", false).value, -8);
  EXPECT_EQ(Evaluate("10 ^ 2", true).value, 100);
}

TEST(Interpreter, TableIndicesAreClampedAndRounded) {
  const char* table = "T := ARRAY(10, 20, 30, 40, 50)";
  // 2.5 rounds up to element 3, and indices outside 1 to 5 end at the nearest element: 0.4 reads
  // the first and 7 the last.
  EXPECT_EQ(Evaluate("T[0.4]", true, table).value, 10);
  EXPECT_EQ(Evaluate("T[2.5]", true, table).value, 30);
  EXPECT_EQ(Evaluate("T[7]", true, table).value, 50);
  Load("T := ARRAY[3]\nT[2] := 5\nT[-1] := 1\nT[99] := 9", "");
  ErrorCode err = 0;
  Step(TheRun(), true, err);
  EXPECT_EQ(err, 0);
  // Assignments clamp like reads, so T[-1] has written element 1 and T[99] element 3 of the three.
  EXPECT_EQ(TheRun().model.tables[FindVariable(TheRun(), "T")]->Element(1).ToDouble(), 1);
  EXPECT_EQ(TheRun().model.tables[FindVariable(TheRun(), "T")]->Element(2).ToDouble(), 5);
  EXPECT_EQ(TheRun().model.tables[FindVariable(TheRun(), "T")]->Element(3).ToDouble(), 9);
}

TEST(Interpreter, ForLoops) {
  struct LoopCase {
    const char* loop;
    double sum;
    double after;
    int code;
  };
  const LoopCase cases[] = {
      {"FOR I := 1 TO 3 DO S := S + I", 6, 4, 0},
      {"FOR I := 3 TO 1 STEP -1 DO S := S + I", 6, 0, 0},
      {"FOR I := 1 TO 0 DO S := S + I", 0, 1, 0},
      {"FOR I := 1 TO 5 STEP 0 DO S := S + I", 0, 1, 4},
      {"FOR I := 1 TO 3 DO\nNEXT", 0, 4, 0},
  };
  for (const LoopCase& c : cases) {
    Load(std::string("S := 0\n") + c.loop + "\nZ := 1", "");
    ErrorCode err = 0;
    Step(TheRun(), true, err);
    EXPECT_EQ(testing::Code(err), c.code) << c.loop;
    // After an error the program has stopped before Z := 1, so there are no final values to
    // compare.
    if (c.code != 0) continue;
    EXPECT_EQ(Value("S"), c.sum) << c.loop;
    EXPECT_EQ(Value("I"), c.after) << c.loop;
    EXPECT_EQ(Value("Z"), 1) << c.loop;
  }
  // The same FOR statement entered again starts anew.
  Load("N := 0\nFOR K := 1 TO 2 DO\nFOR I := 1 TO 3 DO N := N + 1\nNEXT", "");
  ErrorCode err = 0;
  Step(TheRun(), true, err);
  EXPECT_EQ(Value("N"), 6);
}

TEST(Interpreter, ControlFlowOfIfWhileAndRepeat) {
  Load("X := 0\nY := 0\nWHILE X < 5 DO\nIF X = 2 THEN Y := Y + 10\nX := X + 1\nENDWHILE\n"
       "REPEAT\nX := X - 2\nUNTIL X < 0\nIF X > 100 THEN\nELSE\nZ := 7\nENDIF",
       "");
  ErrorCode err = 0;
  Step(TheRun(), true, err);
  EXPECT_EQ(err, 0);
  // WHILE counts X from 0 to 5 and adds 10 to Y once, at X = 2. REPEAT then takes X through 3 and
  // 1 to -1, and the false IF goes to its ELSE, which sets Z.
  EXPECT_EQ(Value("Y"), 10);
  EXPECT_EQ(Value("X"), -1);
  EXPECT_EQ(Value("Z"), 7);
}

TEST(Interpreter, UserFunctionsSeeTheirParametersAndLeaveOneValue) {
  Load("FUNC F(X, Y)\nX := X * 10\nRETURN X + Y\nENDFUNC\nFUNC G\nRETURN F(2, 5) - 1\nENDFUNC\n"
       "A := F(2, 5)\nB := G + F(1, 1)",
       "");
  ErrorCode err = 0;
  Step(TheRun(), true, err);
  EXPECT_EQ(err, 0);
  // The body changes its own X to 2 * 10 = 20 before adding 5. In B, G gives 25 - 1 = 24 and F(1,
  // 1) gives 10 + 1 = 11.
  EXPECT_EQ(Value("A"), 25);
  EXPECT_EQ(Value("B"), 24 + 11);
  // A call that left an operand behind would show here as a depth above 0.
  EXPECT_EQ(TheRun().stack.depth, 0);
}

TEST(Interpreter, AnErrorInAFunctionBodyStopsTheCallerWithItsCode) {
  Load("FUNC F(X)\nRETURN 1 / X\nENDFUNC\nA := F(0)\nB := 1", "");
  ErrorCode err = 0;
  Step(TheRun(), true, err);
  EXPECT_EQ(err, 5 * 256);
  // The failed start does not count as a step, and B := 1 after the faulty call is not reached.
  EXPECT_EQ(TheRun().stepNumber, 0);
  EXPECT_EQ(TheRun().current.RunState(), Stopped);
}

TEST(Interpreter, RunawayModelsEndTheRunNotTheProgram) {
  // A function that calls itself: with a parameter it fills the operand
  // stack, without one it only nests deeper and deeper.
  Load("FUNC F(N)\nRETURN 1 + F(N + 1)\nENDFUNC\nA := F(1)", "");
  ErrorCode err = 0;
  Step(TheRun(), true, err);
  EXPECT_EQ(testing::Code(err), OperandStackFull);
  Load("FUNC F\nRETURN F + 1\nENDFUNC\nA := F", "");
  err = 0;
  Step(TheRun(), true, err);
  EXPECT_EQ(testing::Code(err), CallsTooDeep);
  // A loop that never ends inside one step.
  Load("WHILE 1 DO\nX := X + 1\nENDWHILE", "");
  // A small budget ends the loop soon, so the test need not wait for the ordinary limit.
  TheRun().nodeBudget = 100000;
  err = 0;
  Step(TheRun(), true, err);
  EXPECT_EQ(testing::Code(err), EndlessStep);
}

TEST(Interpreter, AFaultInThePlainEvaluatorStaysUntilTheNextStart) {
  // Load takes the choice of evaluator from the defaults, so the setting is needed just around it
  // and can be put back before the first step.
  testing::Defaults.extendedChecking = false;
  Load("X := 1", "Y := LN(X - 1)");
  testing::Defaults.extendedChecking = true;
  ErrorCode err = 0;
  Step(TheRun(), true, err);
  EXPECT_EQ(err, 0);
  Step(TheRun(), false, err);
  // X is 1, so the second step asks for LN(0), which is code 8; the step number stays at 1.
  EXPECT_EQ(err, 8 * 256);
  EXPECT_EQ(TheRun().stepNumber, 1);
  err = 0;
  Step(TheRun(), true, err);
  EXPECT_EQ(err, 0);
  // The caller clears err itself; the recorded fault is cleared by the new start, without which
  // the next run would stop at once on the old one.
  EXPECT_EQ(TheRun().faultCode, 0);
}

}  // namespace
}  // namespace vimra::engine
