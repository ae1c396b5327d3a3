/*
 * Checks the interpreter's built-in functions one call at a time, mostly under both the checking
 * and the plain evaluator. StartCall puts arguments on the shared run's operand stack,
 * ApplyFunction or ApplyTableFunction runs, and FinishCall drains the stack and reduces two error
 * channels to one code. The run is global, so a call has to go through StartCall first, or the
 * leftovers of the previous one would count as its result. Table functions also keep state in
 * their syntax node between calls; the fixture therefore compiles a small model, and tests reload
 * it when they need untouched nodes.
 */
#include "engine/builtins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/faults.h"
#include "engine/interpreter.h"
#include "engine/operand_stack.h"
#include "engine_helpers.h"
#include "lang/lexer.h"
#include "lang/names.h"
#include "lang/nodes.h"
#include "platform/heap.h"
#include "platform/real6.h"

namespace vimra::engine {
namespace {

using testing::TheRun;

using platform::Real6;

// What one call left behind: the values it pushed, top first, and the code
// the run would stop with (the plain evaluator's faults mapped as the
// interpreter maps them).
struct Outcome {
  std::vector<double> pushed;
  int code = 0;
};

// The run keeps a pointer to this after a call has ended, so it lives at namespace scope and not
// inside StartCall.
ErrorCode word = 0;

// Arguments pass through Real6, so a function sees the value rounded to the 6-byte format, not the
// double written in the test. Resetting the depth drops whatever an earlier call left on the
// stack.
void StartCall(std::initializer_list<double> arguments) {
  TheRun().errorWord = &word;
  word = 0;
  FaultCode = platform::NoFault;
  TheRun().stack.depth = 0;
  for (const double a : arguments) Push(TheRun(), Real6::FromDouble(a));
}

// Drains the stack completely, so arguments that a function failed to consume show up in pushed
// after its results.
Outcome FinishCall() {
  Outcome outcome;
  while (TheRun().stack.depth > 0) outcome.pushed.push_back(Pop(TheRun()).ToDouble());
  // A code the function reported itself wins over an arithmetic fault. Tests that expect 0 rely on
  // NoFault mapping to 0.
  outcome.code = word != 0 ? word : FaultMap[FaultCode];
  FaultCode = platform::NoFault;
  return outcome;
}

Outcome Function(std::uint8_t code, double x, bool checking) {
  StartCall({x});
  ApplyFunction(TheRun(), code, checking);
  return FinishCall();
}

// Arguments bottom first, as the compiled expression pushes them.
Outcome TableFunction(lang::StatementNode& node, std::initializer_list<double> arguments, bool checking) {
  StartCall(arguments);
  // The node carries its indexCache and cachedOrder from one call to the next, so the order of
  // calls on one node is part of what a test checks.
  ApplyTableFunction(TheRun(), node, checking);
  return FinishCall();
}

const char* Evaluator(bool checking) { return checking ? " (checking)" : " (plain)"; }

// Relative, so that an expected 0 must be exactly 0.
double Tolerance(double expected) { return 1e-9 * std::fabs(expected); }

// --- one-argument functions ------------------------------------------------------

struct ValueCase {
  std::uint8_t function;
  double x;
  double value;
};

TEST(BuiltinsFunctions, GiveTheSameValuesInBothEvaluators) {
  // Cut after twelve decimals, about 8E-13 below the true value. That is far inside the relative
  // tolerance of 1E-9 used for the results below.
  const double pi = 3.141592653589;
  // INT goes down, so -2.5 gives -3, and FRAK is the distance from there: -2.25 - (-3) = 0.75.
  // ROUND takes halves away from zero. FAK rounds its argument first: 2.5 becomes 3 and gives 6,
  // and 33.4 becomes 33.
  const ValueCase cases[] = {
      {lang::TokInt, 2.7, 2},
      {lang::TokInt, -2.5, -3},
      {lang::TokInt, -2, -2},
      {lang::TokFrak, -2.25, 0.75},
      {lang::TokFrak, -2, 0},
      {lang::TokFrak, 3.5, 0.5},
      {lang::TokRound, 2.5, 3},
      {lang::TokRound, -2.5, -3},
      {lang::TokRound, -2.4, -2},
      {lang::TokRound, 0.5, 1},
      {lang::TokFak, 0, 1},
      {lang::TokFak, 0.4, 1},
      {lang::TokFak, 2.5, 6},
      {lang::TokFak, 33.4, 8.68331761881189e36},
      {lang::TokExp, -100, 0},
      // e^-87.5 could be held, but below -ln(ValueLimit) EXP gives 0.
      {lang::TokExp, -87.5, 0},
      {lang::TokExp, 87, 6.076030225056872e37},
      {lang::TokExp, 1, 2.718281828459045},
      {lang::TokLn, 1, 0},
      {lang::TokLog, 1000, 3},
      {lang::TokSqr, 2, 1.4142135623731},
      {lang::TokAbs, -3.5, 3.5},
      {lang::TokSgn, -0.001, -1},
      {lang::TokSgn, 0, 0},
      {lang::TokSgn, 1e-30, 1},
      {lang::TokSin, pi / 6, 0.5},
      {lang::TokCos, pi / 3, 0.5},
      {lang::TokTan, pi / 4, 1},
      {lang::TokAtn, -1e30, -pi / 2},
  };
  for (const ValueCase& c : cases) {
    for (const bool checking : {true, false}) {
      const Outcome out = Function(c.function, c.x, checking);
      EXPECT_EQ(out.code, 0) << int{c.function} << "(" << c.x << ")" << Evaluator(checking);
      // ASSERT rather than EXPECT, because the next check reads pushed[0], which must exist.
      ASSERT_EQ(out.pushed.size(), 1u) << int{c.function} << "(" << c.x << ")" << Evaluator(checking);
      EXPECT_NEAR(out.pushed[0], c.value, Tolerance(c.value)) << int{c.function} << "(" << c.x << ")";
    }
  }
}

TEST(BuiltinsFunctions, WholeResultsAreExact) {
  // A logarithm that misses a power of ten by the last bit would make
  // INT(LOG(100000)) 4.
  for (int k = 1; k <= 37; ++k) {
    // Parsing the decimal text gives the double nearest to the power of ten; repeated
    // multiplication could add rounding errors of its own and spoil the exact comparison.
    const double power = std::stod("1e" + std::to_string(k));
    EXPECT_EQ(Function(lang::TokLog, power, false).pushed.at(0), k) << power;
  }
  // Up to 18! the product has no more than 40 significant bits.
  double factorial = 1;
  // 18! = 6402373705728000 has 53 bits, the last 16 of them zero, which leaves 37. 19! would need
  // 41, one more than the format holds.
  for (int n = 1; n <= 18; ++n) {
    factorial *= n;
    EXPECT_EQ(Function(lang::TokFak, n, true).pushed.at(0), factorial) << n;
  }
}

// The expected value is the largest number below 1 that 40 significant bits can hold, which keeps
// the result of FRAK under 1 even where rounding would reach it.
TEST(BuiltinsFunctions, FrakOfATinyNegativeNumberStaysBelowOne) {
  // 1 - 1E-20 rounds to 1.
  EXPECT_EQ(Function(lang::TokFrak, -1e-20, true).pushed.at(0), 1.0 - 0x1p-40);
}

struct CodeCase {
  std::uint8_t function;
  double x;
  int checkingCode;
  int plainCode;  // 0: the plain evaluator computes a value
};

TEST(BuiltinsFunctions, RefuseOrFaultWithTheirCodes) {
  // The two codes differ where the checking evaluator refuses an argument up front and the plain
  // one goes on computing. FAK(33.5) rounds to 34, and 34!, about 2.95E38, gets 12 from the first
  // and 20 from the second. For -1E10 the checking evaluator reports the sign, 7, while the plain
  // one reports the size, 12.
  const CodeCase cases[] = {
      {lang::TokLn, 0, 8, 8},
      {lang::TokLn, -1, 8, 8},
      {lang::TokLog, -1, 8, 8},
      {lang::TokLog, 0, 8, 8},
      {lang::TokSqr, -4, 9, 9},
      // e^88 still fits the format, so only the checking evaluator refuses it.
      {lang::TokExp, 88, 11, 0},
      {lang::TokExp, 89, 11, 11},
      {lang::TokFak, -1, 7, 0},
      {lang::TokFak, 33.5, 12, 20},
      {lang::TokFak, 40, 12, 20},
      {lang::TokFak, 2e9, 12, 20},
      // Beyond 32 bits: the run ends with FAK's code, not the program.
      {lang::TokFak, 1e10, 12, 12},
      {lang::TokFak, 1e38, 12, 12},
      {lang::TokFak, -1e10, 7, 12},
  };
  for (const CodeCase& c : cases) {
    const Outcome checked = Function(c.function, c.x, true);
    EXPECT_EQ(checked.code, c.checkingCode) << int{c.function} << "(" << c.x << ")" << Evaluator(true);
    // A refusal consumes the argument and pushes no result. The plain evaluator's stack is not
    // compared here.
    EXPECT_TRUE(checked.pushed.empty()) << int{c.function} << "(" << c.x << ")";
    const Outcome plain = Function(c.function, c.x, false);
    EXPECT_EQ(plain.code, c.plainCode) << int{c.function} << "(" << c.x << ")" << Evaluator(false);
  }
}

// Adds the value behind the plain code 0 that the table above lists for FAK(-1). Comparing the
// whole vector also shows that exactly one value was pushed.
TEST(BuiltinsFunctions, FakOfANegativeNumberIsOneInThePlainEvaluator) {
  const Outcome out = Function(lang::TokFak, -1, false);
  EXPECT_EQ(out.code, 0);
  EXPECT_EQ(out.pushed, std::vector<double>{1});
}

TEST(BuiltinsFunctions, TanNextToAQuarterTurnIsLargeButNoError) {
  // The cosine of a 6-byte real is never close enough to 0 for either guard.
  for (const bool checking : {true, false}) {
    const Outcome out = Function(lang::TokTan, 3.141592653589 / 2, checking);
    EXPECT_EQ(out.code, 0) << Evaluator(checking);
    ASSERT_EQ(out.pushed.size(), 1u);
    // The argument lies within about 1.3E-12 of a quarter turn, counting its rounding to 6 bytes,
    // so the tangent is above 7E11. Rounding may put it on either side, hence the absolute value.
    EXPECT_GT(std::fabs(out.pushed[0]), 1e11);
  }
}

TEST(BuiltinsFunctions, RandomTakesNoArgument) {
  TheRun().model.randomState = 12345;
  for (int i = 0; i < 100; ++i) {
    // The 7 is a marker: it must still lie under the result afterwards, which shows that the
    // function popped nothing.
    StartCall({7});
    ApplyFunction(TheRun(), lang::TokRandom, true);
    const Outcome out = FinishCall();
    ASSERT_EQ(out.pushed.size(), 2u);
    EXPECT_GE(out.pushed[0], 0);
    EXPECT_LT(out.pushed[0], 1);
    EXPECT_EQ(out.pushed[1], 7);
  }
}

// --- INTERPOLATE, FIT and COEFF ----------------------------------------------------

// A compiled model with one node of each kind on the tables TX and TY, whose
// points each test sets itself.
class BuiltinsTables : public ::testing::Test {
 protected:
  // Runs before each test, and some tests call it again inside a loop. Loading anew replaces the
  // nodes, so nothing kept by earlier calls can answer for the next case. The pointers below are
  // fetched again because they belong to the model just loaded.
  void SetUp() override {
    testing::Load("TX := ARRAY[6]\nTY := ARRAY[6]\nC := COEFF(TX, TY, 1)",
                  "Y := INTERPOLATE(X, TX, TY, 1)\nZ := FIT(X, TX, TY, 1)\nW := COEFF(TX, TY, 1, 0)");
    xs = TheRun().model.tables[FindVariable(TheRun(), "TX")];
    ys = TheRun().model.tables[FindVariable(TheRun(), "TY")];
    ASSERT_TRUE(xs && ys);
    interpolate = Find(TheRun().model.roots.ModelProgram, lang::KindInterpolate);
    fit = Find(TheRun().model.roots.ModelProgram, lang::KindFit);
    coeffOne = Find(TheRun().model.roots.ModelProgram, lang::KindCoeffOne);
    // The assignment to C stands in the first text, so its node hangs in the values program; the
    // other three come from the second text and hang in the model program.
    coeffAll = Find(TheRun().model.roots.ValuesProgram, lang::KindCoeffAll);
    ASSERT_TRUE(interpolate && fit && coeffOne && coeffAll);
  }

  // Returns the first node in the chain that matches in both op and kind, or null, which the
  // assertion in SetUp reports.
  static lang::StatementNode* Find(lang::StatementNode* chain, std::uint8_t kind) {
    for (lang::StatementNode* node = chain; node; node = node->next)
      if (node->op == lang::OpTableFunction && node->kind == kind) return node;
    return nullptr;
  }

  // Writes straight into the descriptor, without telling the nodes that use the table; the tests
  // on kept coefficients depend on that. Entries beyond the new size stay as they were, and more
  // values than the table has room for are refused before anything is written.
  static void Fill(lang::TableDescriptor* table, const std::vector<double>& values) {
    ASSERT_LE(values.size(), table->room);
    table->size = static_cast<std::uint16_t>(values.size());
    for (std::size_t k = 0; k < values.size(); ++k) table->values[k] = Real6::FromDouble(values[k]);
  }

  // The two lists may differ in length, which is how a test gives TX more points than TY.
  void Points(const std::vector<double>& x, const std::vector<double>& y) {
    Fill(xs, x);
    Fill(ys, y);
  }

  lang::TableDescriptor* xs = nullptr;
  lang::TableDescriptor* ys = nullptr;
  lang::StatementNode* interpolate = nullptr;
  lang::StatementNode* fit = nullptr;
  lang::StatementNode* coeffOne = nullptr;
  lang::StatementNode* coeffAll = nullptr;
};

struct InterpolationCase {
  double x;
  // A double, since the order travels on the operand stack like any argument and may be
  // fractional.
  double order;
  double value;  // when code is 0
  int code;
};

TEST_F(BuiltinsTables, InterpolateThroughThreePoints) {
  // Between (1, 1) and (2, 4) the line gives 2.5 at 1.5, and the parabola gives 1.5 squared. Order
  // 1.4 counts as 1 and 2.5 as 3, which needs four points and so yields 37. Orders of 0.5 and
  // below or 3.5 and above yield 35.
  const InterpolationCase cases[] = {
      {1.5, 1, 2.5, 0},  {1.5, 1.4, 2.5, 0}, {1.5, 2, 2.25, 0}, {1.5, 3, 0, 37},
      {1.5, 2.5, 0, 37}, {1.5, 0.4, 0, 35},  {1.5, 0.5, 0, 35}, {1.5, 3.5, 0, 35},
  };
  Points({0, 1, 2}, {0, 1, 4});
  for (const InterpolationCase& c : cases) {
    for (const bool checking : {true, false}) {
      const Outcome out = TableFunction(*interpolate, {c.x, c.order}, checking);
      EXPECT_EQ(out.code, c.code) << "order " << c.order << Evaluator(checking);
      if (c.code != 0) continue;
      ASSERT_EQ(out.pushed.size(), 1u);
      EXPECT_NEAR(out.pushed[0], c.value, Tolerance(c.value)) << "order " << c.order;
    }
  }
}

TEST_F(BuiltinsTables, InterpolateChoosesItsPointsInAscendingOrderOfX) {
  // y = x^3, so every choice of points gives its own value.
  const InterpolationCase cases[] = {
      {-1, 1, -1, 0}, {2.5, 1, 17.5, 0}, {6, 1, 186, 0},     {-1, 2, 5, 0},
      {2.5, 2, 15.25, 0}, {6, 2, 210, 0}, {2.5, 3, 15.625, 0}, {0, 1, 0, 0},
      {5, 2, 125, 0}, {-1, 3, -1, 0}, {6, 3, 216, 0},
  };
  // The same six points ascending, descending and mixed: the expected values do not change, so the
  // choice has to follow x and not the position in the table. For x = 2.5 and order 2 the points
  // 2, 3 and 4 are taken, giving 15.25; 1, 2 and 3 would give 16.
  const std::vector<std::vector<double>> arrangements = {
      {0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {3, 0, 5, 1, 4, 2}};
  for (const auto& arrangement : arrangements) {
    SetUp();
    std::vector<double> cubes;
    for (const double a : arrangement) cubes.push_back(a * a * a);
    Points(arrangement, cubes);
    for (const InterpolationCase& c : cases) {
      const Outcome out = TableFunction(*interpolate, {c.x, c.order}, true);
      ASSERT_EQ(out.code, 0);
      ASSERT_EQ(out.pushed.size(), 1u);
      EXPECT_NEAR(out.pushed[0], c.value, Tolerance(c.value))
          << "x " << c.x << " order " << c.order << " first point " << arrangement[0];
    }
  }
}

TEST_F(BuiltinsTables, InterpolateThroughTwoPointsAtOneXFailsButPushesItsValue) {
  // At 0.5 the first two points in order of x both lie at 1, so the line through them has no
  // slope. The call reports 32 yet still leaves one value, as a successful call does.
  Points({1, 1, 2}, {1, 2, 3});
  for (const bool checking : {true, false}) {
    const Outcome out = TableFunction(*interpolate, {0.5, 1}, checking);
    EXPECT_EQ(out.code, 32) << Evaluator(checking);
    EXPECT_EQ(out.pushed.size(), 1u);
  }
}

TEST_F(BuiltinsTables, InterpolateFollowsTheTablesSizeAfterAResize) {
  Points({0, 1, 2, 3}, {0, 10, 20, 30});
  EXPECT_NEAR(TableFunction(*interpolate, {2.5, 1}, true).pushed.at(0), 25, 1e-9);
  // Measured after the first call, which has set up the index for four points. The check at the
  // end requires that the later calls, with two and then six points, take no further heap.
  const std::size_t heapAfterFirstUse = platform::HeapUsed(TheRun().model.arena);

  // What lies beyond the new size is no longer the table's.
  Points({0, 1}, {0, 10});
  // These stale points surround 2.5 more closely than the valid ones. Using them would give 0
  // instead of the 25 extrapolated from (0, 0) and (1, 10).
  xs->values[2] = Real6::FromDouble(2.4);
  ys->values[2] = Real6::FromDouble(-1000);
  xs->values[3] = Real6::FromDouble(2.6);
  ys->values[3] = Real6::FromDouble(1000);
  Outcome out = TableFunction(*interpolate, {2.5, 1}, true);
  ASSERT_EQ(out.code, 0);
  EXPECT_NEAR(out.pushed.at(0), 25, 1e-9);
  EXPECT_EQ(TableFunction(*interpolate, {2.5, 2}, true).code, 37);

  Points({0, 1, 2, 3, 4, 5}, {0, 1, 4, 9, 16, 25});
  out = TableFunction(*interpolate, {4.5, 2}, true);
  ASSERT_EQ(out.code, 0);
  EXPECT_NEAR(out.pushed.at(0), 20.25, 1e-9);
  EXPECT_EQ(platform::HeapUsed(TheRun().model.arena), heapAfterFirstUse);
}

TEST_F(BuiltinsTables, InterpolateWithoutHeapForItsIndexFails) {
  Points({0, 1, 2}, {0, 1, 4});
  // Released with the compiled model at the next compilation.
  platform::Arena& arena = TheRun().model.arena;
  // Takes the largest free block, so the index that the node requests on its first call cannot be
  // had. A node that had been called before would already own one.
  ASSERT_NE(platform::HeapAlloc(arena, platform::HeapMaxAvail(arena)), nullptr);
  EXPECT_EQ(TableFunction(*interpolate, {1.5, 1}, true).code, 32);
  EXPECT_EQ(interpolate->indexCache, nullptr);
  // The refused request is remembered for the next compilation to report.
  EXPECT_FALSE(platform::HeapOk(arena));
}

struct FitCase {
  std::vector<double> x, y;
  double order;
  std::vector<double> coefficients;  // a_0 first
};

TEST_F(BuiltinsTables, CoeffRecoversThePolynomialOfThePoints) {
  // The second case is a true least-squares fit: the means are 2.5 and 2, the slope is 3 / 5 = 0.6
  // and a_0 = 2 - 0.6 x 2.5 = 0.5. The third has x far from 0, where the sums lose digits most
  // easily. The last repeats the cubic's points in another order, and its order 2.6 counts as 3.
  const FitCase cases[] = {
      {{1, 2, 3}, {2, 4, 6}, 1, {0, 2}},
      {{1, 2, 3, 4}, {1, 2, 2, 3}, 1, {0.5, 0.6}},
      {{1000, 1001, 1002, 1003, 1004}, {507, 507.5, 508, 508.5, 509}, 1, {7, 0.5}},
      {{0, 1, 2, 3, 4}, {5, 4, 7, 14, 25}, 2, {5, -3, 2}},
      {{-2, -1, 0, 1, 2, 3}, {-3, 2, 1, 0, 5, 22}, 3, {1, -2, 0, 1}},
      {{3, -2, 0, 2, -1, 1}, {22, -3, 1, 5, 2, 0}, 2.6, {1, -2, 0, 1}},
  };
  for (const FitCase& c : cases) {
    for (const bool checking : {true, false}) {
      // Several cases share an order, and a node keeps its coefficients while the order stays the
      // same; without a reload it could answer with those of the case before.
      SetUp();
      Points(c.x, c.y);
      const Outcome out = TableFunction(*coeffAll, {c.order}, checking);
      ASSERT_EQ(out.code, 0) << "order " << c.order << Evaluator(checking);
      // m on top, then a_0 .. a_m: the order the assignment fills the table in.
      ASSERT_EQ(out.pushed.size(), c.coefficients.size() + 1);
      EXPECT_EQ(out.pushed[0], static_cast<double>(c.coefficients.size() - 1));
      for (std::size_t k = 0; k < c.coefficients.size(); ++k)
        EXPECT_NEAR(out.pushed[k + 1], c.coefficients[k], 1e-6) << "a" << k << " order " << c.order;
    }
  }
}

TEST_F(BuiltinsTables, FitAndOneCoefficientOfAStraightLine) {
  Points({1, 2, 3}, {2, 4, 6});
  for (const bool checking : {true, false}) {
    Outcome out = TableFunction(*fit, {10, 1}, checking);
    ASSERT_EQ(out.code, 0);
    EXPECT_NEAR(out.pushed.at(0), 20, 1e-8);

    struct { double k; double value; int code; } const ks[] = {
        {1, 2, 0}, {0, 0, 0}, {-0.4, 0, 0}, {1.4, 2, 0}, {1.6, 0, 34}, {-0.5, 0, 34}, {1.5, 0, 34}};
    for (const auto& k : ks) {
      // The order lies below k on the stack. k is rounded before it is tested against 0 to the
      // order: 1.4 selects a_1 and -0.4 selects a_0, while 1.5 becomes 2 and -0.5 becomes -1, both
      // giving 34.
      out = TableFunction(*coeffOne, {1, k.k}, checking);
      EXPECT_EQ(out.code, k.code) << "k " << k.k << Evaluator(checking);
      if (k.code == 0) {
        // An absolute bound, because a_0 comes out of rounded sums and need not be exactly 0.
        EXPECT_NEAR(out.pushed.at(0), k.value, 1e-9) << "k " << k.k;
      }
    }
  }
}

TEST_F(BuiltinsTables, FitRefusesBadOrdersAndTooFewOrUnfittablePoints) {
  // The fourth case has three x but only two y, so it counts as two points, too few for order 2.
  // In the last one all x coincide and no line can be fitted.
  struct {
    std::vector<double> x, y;
    double order;
    int code;
  } const cases[] = {
      {{1, 2, 3}, {2, 4, 6}, 0.5, 36},
      {{1, 2, 3}, {2, 4, 6}, 3.5, 36},
      {{1, 2}, {2, 4}, 2, 38},
      {{1, 2, 3}, {2, 4}, 2, 38},
      {{0, 0, 0}, {1, 2, 3}, 1, 33},
  };
  for (const auto& c : cases) {
    for (const bool checking : {true, false}) {
      SetUp();
      Points(c.x, c.y);
      for (lang::StatementNode* node : {fit, coeffOne, coeffAll}) {
        // The order sits in a different place for each kind: above x for FIT, below k for a single
        // coefficient, and alone when all coefficients are wanted.
        const Outcome out = node == fit ? TableFunction(*node, {1, c.order}, checking)
                            : node == coeffOne ? TableFunction(*node, {c.order, 0}, checking)
                                               : TableFunction(*node, {c.order}, checking);
        EXPECT_EQ(out.code, c.code) << "kind " << int{node->kind} << " order " << c.order << Evaluator(checking);
        // An order of 0 marks a node that holds no usable coefficients, so a refused call cannot
        // be mistaken for a finished fit later.
        EXPECT_EQ(node->cachedOrder, 0);
      }
    }
  }
}

TEST_F(BuiltinsTables, OnlyTheCheckingEvaluatorTestsEachPoint) {
  // 3 x ln(5E12 + 1) is beyond ln(ValueLimit), yet (5E12)^3 is in range.
  Points({0, 1, 5e12}, {0, 1, 5e12});
  EXPECT_EQ(TableFunction(*fit, {2, 1}, true).code, 33);
  EXPECT_EQ(fit->cachedOrder, 0);
  // The refused call above kept nothing, so the plain evaluator has to work out the line y = x
  // itself.
  const Outcome plain = TableFunction(*fit, {5e12, 1}, false);
  EXPECT_EQ(plain.code, 0);
  EXPECT_NEAR(plain.pushed.at(0), 5e12, 1e3);
}

TEST_F(BuiltinsTables, FitIsZeroWhereItsValueCouldOverflow) {
  Points({1, 2, 3}, {2, 4, 6});
  // The fitted line is y = 2x. At 1E37 its value 2E37 is still given; at 1E38 in either direction
  // the function pushes 0 and reports no error.
  const InterpolationCase cases[] = {{1e37, 1, 2e37, 0}, {1e38, 1, 0, 0}, {-1e38, 1, 0, 0}};
  for (const InterpolationCase& c : cases) {
    for (const bool checking : {true, false}) {
      const Outcome out = TableFunction(*fit, {c.x, c.order}, checking);
      EXPECT_EQ(out.code, 0) << c.x << Evaluator(checking);
      // The maximum makes the bound relative for 2E37 and an absolute 1E-8 where 0 is expected.
      EXPECT_NEAR(out.pushed.at(0), c.value, 1e-8 * std::max(1.0, c.value)) << c.x;
    }
  }
}

TEST_F(BuiltinsTables, FitKeepsItsCoefficientsUntilTheOrderChanges) {
  Points({1, 2, 3}, {2, 4, 6});
  EXPECT_NEAR(TableFunction(*fit, {10, 1}, true).pushed.at(0), 20, 1e-8);
  // New points alone do not cause a new fit: with the order still 1, the node goes on answering
  // from y = 2x. Asking for order 2 makes it fit the new points, and going back to order 1 fits
  // again, since a node holds one set of coefficients at a time.
  Points({1, 2, 3}, {3, 6, 9});
  EXPECT_NEAR(TableFunction(*fit, {10, 1}, true).pushed.at(0), 20, 1e-8);
  EXPECT_NEAR(TableFunction(*fit, {10, 2}, true).pushed.at(0), 30, 1e-7);
  EXPECT_EQ(fit->cachedOrder, 2);
  EXPECT_NEAR(TableFunction(*fit, {10, 1}, true).pushed.at(0), 30, 1e-8);
  // Each node keeps its own.
  EXPECT_NEAR(TableFunction(*coeffOne, {1, 1}, true).pushed.at(0), 3, 1e-9);
}

TEST_F(BuiltinsTables, AFailedFitIsTriedAgainAndNeverReused) {
  Points({1, 2, 3}, {2, 4, 6});
  ASSERT_EQ(TableFunction(*fit, {10, 2}, true).code, 0);
  Points({0, 0, 0}, {2, 4, 6});
  EXPECT_EQ(TableFunction(*fit, {10, 1}, true).code, 33);
  EXPECT_EQ(fit->cachedOrder, 0);
  // The order is the same as in the call that just failed. Had that call left its order in the
  // node, this one would take unfinished coefficients instead of computing 3 x 10.
  Points({1, 2, 3}, {3, 6, 9});
  Outcome out = TableFunction(*fit, {10, 1}, true);
  ASSERT_EQ(out.code, 0);
  EXPECT_NEAR(out.pushed.at(0), 30, 1e-8);

  // The plain evaluator's sums overflow: that run stops with code 20, and
  // the next one must compute afresh rather than take what was left.
  Points({0, 1, 1e20}, {0, 1, 1e20});
  EXPECT_EQ(TableFunction(*fit, {2, 2}, false).code, 20);
  // The fit before this one succeeded and left order 1 in the node, so an overflow in the middle
  // of the sums must also end with the mark cleared.
  EXPECT_EQ(fit->cachedOrder, 0);
  Points({1, 2, 3, 4}, {1, 4, 9, 16});
  out = TableFunction(*fit, {5, 2}, false);
  ASSERT_EQ(out.code, 0);
  EXPECT_NEAR(out.pushed.at(0), 25, 1e-7);
}

TEST_F(BuiltinsTables, FitTakesTheTablesCurrentSize) {
  Points({1, 2, 3}, {2, 4, 6});
  ASSERT_EQ(TableFunction(*fit, {10, 1}, true).code, 0);
  Points({1, 2}, {2, 4});
  // The changed order makes the node look at the points again, and it now finds two where order 2
  // needs three. After the table grows to four points the same order succeeds with 5 squared.
  EXPECT_EQ(TableFunction(*fit, {10, 2}, true).code, 38);
  Points({1, 2, 3, 4}, {1, 4, 9, 16});
  const Outcome out = TableFunction(*fit, {5, 2}, true);
  ASSERT_EQ(out.code, 0);
  EXPECT_NEAR(out.pushed.at(0), 25, 1e-7);
}

}  // namespace
}  // namespace vimra::engine
