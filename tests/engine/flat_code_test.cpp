#include "engine/flat_code.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine_helpers.h"
#include "lang/nodes.h"

namespace vimra::engine {
namespace {

using testing::TheRun;

using testing::Load;

TEST(FlatCode, ListsTheOperationsTheInterpreterWouldMake) {
  Load("X := 1\nZ := 2", "Y := -2 * X / 4 + Z * 3");
  FlatProgram program;
  ASSERT_TRUE(CompileFlat(TheRun().model, TheRun().model.roots.ModelProgram, true, lang::MethodRk4, false, program));
  // The negated number is made once; powers of two scale without rounding,
  // a division by one as a product; the last operation writes its variable
  // directly.
  EXPECT_EQ(DumpFlat(program),
            "t0 := -2 *exact X\n"
            "t0 := t0 *exact 0.25\n"
            "t1 := Z * 3\n"
            "Y := t0 + t1\n");
}

TEST(FlatCode, ExpandsAnIntegrationPassByPass) {
  Load("Y := 1\nDT := 0.1", "Y := EULER(Y, T)");
  FlatProgram program;
  ASSERT_TRUE(CompileFlat(TheRun().model, TheRun().model.roots.ModelProgram, false, lang::MethodRk4, false, program));
  EXPECT_EQ(DumpFlat(program),
            "T0 := T\n"
            "Y0.Y := Y\n"
            "K1.Y := DT * Y\n"
            "Y := Y0.Y + K1.Y\n"
            "T := T0\n");
}

TEST(FlatCode, LeavesAnythingButPlainArithmeticToTheInterpreter) {
  for (const char* model : {"Y := SIN(X)", "IF X > 1 THEN Y := 2", "Y := X ^ 2", "T := ARRAY(1, 2)\nY := T[1]",
                            "INTEGRATE := RK2\nY := INTEGRATE(Y, T)"}) {
    Load("X := 1\nY := 0\nDT := 1", model);
    FlatProgram program;
    EXPECT_FALSE(CompileFlat(TheRun().model, TheRun().model.roots.ModelProgram, true, lang::MethodRk4, false, program)) << model;
  }
}

// Every step of a run: its values bit for bit, its error word and number.
struct Trace {
  std::vector<std::array<std::uint64_t, lang::MaxNames + 1>> values;
  std::vector<ErrorCode> errors;
  std::vector<std::int32_t> steps;
  bool operator==(const Trace&) const = default;
};

Trace TraceRun(const char* values, const char* model, int steps, bool checking, bool flat) {
  testing::Defaults.extendedChecking = checking;
  Load(values, model);
  testing::Defaults.extendedChecking = true;
  TheRun().flatCodeAllowed = flat;
  Trace trace;
  ErrorCode err = 0;
  Step(TheRun(), true, err);
  for (int i = 0; i < steps && TheRun().current.RunState() != Stopped; ++i) {
    Step(TheRun(), false, err);
    std::array<std::uint64_t, lang::MaxNames + 1> bits{};
    for (std::size_t n = 0; n < bits.size(); ++n) {
      const double v = TheRun().current.values[n].ToDouble();
      std::memcpy(&bits[n], &v, sizeof v);
    }
    trace.values.push_back(bits);
    trace.errors.push_back(err);
    trace.steps.push_back(TheRun().stepNumber);
  }
  return trace;
}

// The flat code and the interpreter side by side, in both evaluators, on
// runs that go well and on runs that fault part-way: the same values at
// every step, the same code at the same step.
TEST(FlatCode, RunsEveryStepAsTheInterpreterDoes) {
  struct Case {
    const char* values;
    const char* model;
    int steps;
    int checkingCode;  // the run-time code the run ends with, 0 none
    int plainCode;
  };
  const Case cases[] = {
      {"X := 1\nV := 0\nT := 0\nDT := 0.001", "X, V := RK4(V, -4 * X - 0.001 * V, T)\nT := T + DT", 3000, 0, 0},
      {"M := 0.45\nG := 9.82\nK := 0.01\nT := 0\nDT := 0.05\nY := 100\nV := 0",
       "Y, V := RK4(V, -G + K / M * V * V, T)\nA := -G + K / M * V * V\nT := T + DT", 500, 0, 0},
      {"R := 40\nF := 9\nT := 0\nDT := 0.01", "R, F := EULER(0.1 * R - 0.02 * R * F, 0.01 * R * F - 0.4 * F, T)\nT := T + DT",
       500, 0, 0},
      {"Y := 1\nT := 0\nDT := 0.25", "Y := RK2(Y * T - Y / 3, T)\nT := T + DT", 300, StarOverflow, OtherOverflow},
      {"Y := 1\nT := 0\nDT := 0.1", "Y := INTEGRATE(-Y, T)\nT := T + DT", 300, 0, 0},
      // A step length that the integration itself changes.
      {"Y := 1\nDT := 0.1\nT := 0", "DT, Y := RK4(-DT, Y, T)\nT := T + DT", 50, 0, 0},
      // Near the checking evaluator's limit and still inside it.
      {"X := 5E37\nY := 1", "Y := X * 1.5 - Y\nZ := -Y - X / 2", 5, MinusOverflow, 0},
      // Growth beyond the range: refused by the checking evaluator, the
      // fault trap's overflow in the plain one.
      {"X := 1", "X := X * 1E7", 40, StarOverflow, OtherOverflow},
      {"X := 1\nY := 1", "X := X + X * 1E6\nY := -X", 40, StarOverflow, OtherOverflow},
      {"X := -1E30", "X := X - 1E36", 400, MinusOverflow, OtherOverflow},
      {"X := 1E-30", "X := 1E10 / X", 3, SlashOverflow, OtherOverflow},
      // Powers of two at either end of the range.
      {"X := 1", "X := X / 0.25", 100, SlashOverflow, OtherOverflow},
      {"X := 1", "Y := X * 2\nX := X / 4", 80, 0, 0},
      {"T := 0", "T := T + 1\nY := 1 / (3 - T)", 10, DivisionByZero, DivisionByZero},
      {"T := 0", "T := T + 1\nY := (2 - T) / 0.5", 10, 0, 0},
      // Halves and sixths of RK4 at the bottom of the range.
      {"Y := 1E-37\nT := 0\nDT := 1.9", "Y := RK4(-Y, T)", 20, 0, 0},
  };
  for (const Case& c : cases) {
    for (const bool checking : {true, false}) {
      const Trace flat = TraceRun(c.values, c.model, c.steps, checking, true);
      const Trace interpreted = TraceRun(c.values, c.model, c.steps, checking, false);
      FlatProgram program;
      EXPECT_TRUE(CompileFlat(TheRun().model, TheRun().model.roots.ModelProgram, checking, TheRun().current.Method(), false, program)) << c.model;
      EXPECT_TRUE(flat == interpreted) << c.model << (checking ? " checking" : " plain");
      ASSERT_FALSE(flat.errors.empty()) << c.model;
      EXPECT_EQ(testing::Code(flat.errors.back()), checking ? c.checkingCode : c.plainCode)
          << c.model << (checking ? " checking" : " plain");
    }
  }
}

}  // namespace
}  // namespace vimra::engine
