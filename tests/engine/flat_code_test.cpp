#include "engine/flat_code.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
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
  // a division by one as a product; a product only the sum reads is made in
  // the sum, and the last operation writes its variable directly.
  EXPECT_EQ(DumpFlat(program),
            "t0 := -2 *exact X\n"
            "t0 := t0 *exact 0.25\n"
            "Y := t0 + Z * 3\n");
}

TEST(FlatCode, ExpandsAnIntegrationPassByPass) {
  Load("Y := 1\nDT := 0.1", "Y := EULER(Y, T)");
  FlatProgram program;
  ASSERT_TRUE(CompileFlat(TheRun().model, TheRun().model.roots.ModelProgram, false, lang::MethodRk4, false, program));
  EXPECT_EQ(DumpFlat(program),
            "T0 := T\n"
            "Y0.Y := Y\n"
            "Y := Y0.Y + DT * Y\n"
            "T := T0\n");
}

// A pass over three variables or more is one instruction, and so is each
// variable's weighted sum, in the order each evaluator makes it.
TEST(FlatCode, MakesAPassAndAWeightedSumInOneInstruction) {
  Load("X := 1\nV := 0\nW := 0\nDT := 0.1", "X, V, W := RK4(V, -X, W, T)");
  FlatProgram program;
  ASSERT_TRUE(CompileFlat(TheRun().model, TheRun().model.roots.ModelProgram, true, lang::MethodRk4, false, program));
  const std::string checking = DumpFlat(program);
  EXPECT_NE(checking.find("Y0.X := X; Y0.V := V; Y0.W := W\n"), std::string::npos) << checking;
  EXPECT_NE(checking.find("X := Y0.X + K1.X /exact 2; V := Y0.V + K1.V /exact 2; W := Y0.W + K1.W /exact 2\n"),
            std::string::npos)
      << checking;
  EXPECT_NE(checking.find("K1.X := V * H/6 + K3.X / 3 + K2.X / 3 + K1.X / 6\n"), std::string::npos) << checking;
  EXPECT_NE(checking.find("X := Y0.X + K1.X; V := Y0.V + K1.V; W := Y0.W + K1.W\nT := T0\n"), std::string::npos)
      << checking;
  ASSERT_TRUE(CompileFlat(TheRun().model, TheRun().model.roots.ModelProgram, false, lang::MethodRk4, false, program));
  const std::string plain = DumpFlat(program);
  EXPECT_NE(plain.find("K1.X := K1.X / 6 + K2.X / 3 + K3.X / 3 + (V * DT / 6)\n"), std::string::npos) << plain;
}

TEST(FlatCode, LaysOutConditionsAsJumps) {
  Load("X := 1", "IF X > 1 THEN\nY := 2\nELSE\nY := 3\nENDIF");
  FlatProgram program;
  ASSERT_TRUE(CompileFlat(TheRun().model, TheRun().model.roots.ModelProgram, true, lang::MethodRk4, false, program));
  EXPECT_EQ(DumpFlat(program),
            "t0 := X > 1\n"
            "IF t0 = 0 GOTO 4\n"
            "Y := 2\n"
            "GOTO 5\n"
            "Y := 3\n");
}

TEST(FlatCode, LeavesWhatItDoesNotHoldToTheInterpreterStatementByStatement) {
  struct Case {
    const char* model;
    int interpreted;  // statements; -1 the whole chain
  };
  const Case cases[] = {
      {"TB[1] := 2\nY := X + 1", 1},
      {"Y := FIT(X, TB, TB, 1)\nIF X > 1 THEN STOP", 2},
      {"FUNC F(N)\nRETURN 1 + F(N + 1)\nENDFUNC\nA := F(1)\nB := A * 2", 1},
      {"INTEGRATE := RK2\nY := INTEGRATE(Y, T)", -1},
      {"FOR I := 1 TO 2 DO\nTB[I] := X\nNEXT", -1},
      // The call's statement, not the body's.
      {"FUNC F(N)\nTB[1] := N\nRETURN N\nENDFUNC\nA := F(1)", 1},
  };
  for (const Case& c : cases) {
    Load("X := 1\nY := 0\nDT := 1\nTB := ARRAY(1, 2)", c.model);
    FlatProgram program;
    const bool flat = CompileFlat(TheRun().model, TheRun().model.roots.ModelProgram, true, lang::MethodRk4, false, program);
    EXPECT_EQ(flat ? static_cast<int>(program.interpreted.size()) : -1, c.interpreted) << c.model;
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
  // Both tiers draw the same random numbers.
  TheRun().model.randomState = 12345;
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
      // Passes over three variables, growing until their weighted sums
      // come near the limit and beyond; and at the bottom of the range.
      {"X := 1\nY := 1\nZ := 1\nT := 0\nDT := 1", "X, Y, Z := RK4(Y * 1E3, Z * 1E3, X + Y, T)\nT := T + DT", 40, StarOverflow, OtherOverflow},
      {"X := 1\nY := 1\nZ := 1\nT := 0\nDT := 1", "X, Y, Z := RK2(Y * 1E3, Z * 1E3, X + Y, T)\nT := T + DT", 40, StarOverflow, OtherOverflow},
      {"X := 1E-36\nY := 0\nZ := -1E-36\nT := 0\nDT := 0.7", "X, Y, Z := RK4(-Y, X - Z, Y * 0.5, T)", 60, 0, 0},
      // The models the tiers are timed on: a damped oscillator with its
      // acceleration named and an IF on it, and a pendulum.
      {"M := 0.5\nK := 20\nB := 0.4\nX := 0.1\nV := 0\nT := 0\nDT := 0.001\nS := 0",
       "A := -(K * X + B * V) / M\nIF A > 0 THEN\nS := 1\nELSE\nS := -1\nENDIF\n"
       "X, V := RK4(V, -(K * X + B * V) / M, T)\nT := T + DT",
       3000, 0, 0},
      {"G := 9.82\nL := 1\nX := 1\nV := 0\nT := 0\nDT := 0.001", "X, V := RK4(V, -G / L * SIN(X), T)\nT := T + DT", 3000,
       0, 0},
      // Only the weighted sum crosses the limit: the rate is 0 at the start
      // and the middle and just inside the limit at the end, where a step
      // length of 12 makes its share 2, so that rate * share is refused;
      // the start value cancels the sum, and every other result, the new
      // value too, stays below what the flat code notes as near.
      {"C := 5.9035E35\nY := -4.2514E37\nT := 0\nDT := 12", "Y := RK4(T * (T - 6) * C, T)", 1, StarOverflow, OtherOverflow},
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

// Each construct the flat code holds, on runs that go well and runs that
// end with a code: the same values at every step, the same code at the
// same step, in both evaluators; and the flat code did make the steps.
TEST(FlatCode, RunsEveryConstructAsTheInterpreterDoes) {
  struct Case {
    const char* values;
    const char* model;
  };
  const Case cases[] = {
      {"X := 0", "X := X + 1\nIF X > 5 THEN\nY := 1\nELSE\nY := 2\nENDIF\nIF X MOD 3 = 0 THEN Z := X DIV 3"},
      {"X := 0", "I := 0\nS := 0\nWHILE I < X DO\nS := S + I * I\nI := I + 1\nENDWHILE\nX := X + 1"},
      {"X := 10", "REPEAT\nX := X - 3\nUNTIL X < 0\nX := X + 20"},
      {"N := 1", "S := 0\nFOR I := 1 TO N DO\nFOR J := N TO 1 STEP -0.5 DO S := S + I / J\nNEXT\nN := N + 1"},
      {"N := 0", "N := N + 1\nFOR I := 1 TO 3 STEP 3 - N DO S := I"},
      {"X := 1", "FUNC F(A, B)\nA := A * 10\nRETURN A + B\nENDFUNC\nFUNC G\nX := X + 1\nRETURN F(2, X) - 1\nENDFUNC\n"
                 "Y := X + G * 2 + X"},
      {"X := 3", "FUNC F(N)\nIF N < 1 THEN RETURN 1\nRETURN N * 2\nENDFUNC\nY := F(X) + F(X - 5)\nX := X - 1"},
      {"X := 5", "FUNC F(X)\nRETURN 1 / X\nENDFUNC\nY := F(X)\nX := X - 1"},
      {"X := 0.3", "A := SIN(X) + COS(X) * TAN(X) - ATN(X)\nB := LN(X) + LOG(X) + EXP(X) + SQR(X)\n"
                   "C := ABS(-X) + INT(X * 7) + ROUND(X * 7) + FRAK(X * 7) + FAK(X * 10) + SGN(X - 1)\n"
                   "D := RANDOM\nX := X * 3 - 2"},
      {"X := 1", "Y := 2 ^ X + (-2) ^ X + X ^ 0.5\nZ := NOT (X > 3) AND X <> 4 OR X = 2\nX := X + 1"},
      {"X := 80", "Y := EXP(X)\nX := X + 3"},
      {"X := 10", "Y := FAK(X)\nX := X + 10"},
      {"T := ARRAY(1, 4, 9, 16)\nTX := ARRAY(0, 1, 2, 3)\nX := -1",
       "Y := T[X] + T[2] + T[X / 3]\nZ := INTERPOLATE(X, TX, T, 2) + INTERPOLATE(X, TX, T, 1)\nX := X + 0.4"},
      {"TX := ARRAY(0, 1)\nX := 0", "Z := INTERPOLATE(X, TX, TX, 1 + X)\nX := X + 0.5"},
      {"Y := 1\nV := 0\nT := 0\nDT := 0.1",
       "FUNC F(A)\nIF A > 0 THEN RETURN -A\nRETURN -A / 2\nENDFUNC\nY, V := RK4(V, F(Y) - 0.1 * SIN(V), T)\nT := T + DT"},
      {"X := 0", "WHILE 1 DO\nX := X + 1\nENDWHILE"},
      {"X := 1", "X := X * 1E6\nIF X > 1E20 THEN Y := X * X"},
  };
  for (const Case& c : cases) {
    for (const bool checking : {true, false}) {
      const Trace flat = TraceRun(c.values, c.model, 12, checking, true);
      EXPECT_TRUE(TheRun().flatUsable) << c.model;
      const Trace interpreted = TraceRun(c.values, c.model, 12, checking, false);
      EXPECT_TRUE(flat == interpreted) << c.model << (checking ? " checking" : " plain");
    }
  }
}

// Valid models made at random from a seed: assignments of expressions over
// every operator and built-in, tables, IF and ELSE, WHILE and REPEAT with a
// bound, FOR, functions with parameters, an integration, and statements the
// flat code leaves to the interpreter (a table written, FIT, STOP).
class ModelMaker {
 public:
  explicit ModelMaker(unsigned seed) : random_(seed) {}

  std::string Values() {
    return "A := " + Number() + "\nB := " + Number() + "\nC := " + Number() + "\nD := 0\nT := 0\nDT := 0.1\n"
           "TX := ARRAY(0, 1, 2, 3, 4)\nTY := ARRAY(" + Number() + ", " + Number() + ", " + Number() + ", " + Number() +
           ", " + Number() + ")\n";
  }

  std::string Model() {
    std::string text = "FUNC F(P, Q)\n" + Statements(1, true) + "RETURN " + Expression(2, true) + "\nENDFUNC\n";
    text += "FUNC G(P)\nIF P > 1 THEN RETURN P / 2\nRETURN " + Expression(2, true) + "\nENDFUNC\n";
    if (Pick(2)) {
      static const char* const methods[] = {"RK4", "RK2", "EULER"};
      const bool three = Pick(2) != 0;
      text += std::string(three ? "A, B, C := " : "A, B := ") + methods[Pick(3)] + "(B, " + Expression(2, false);
      text += three ? ", " + Expression(2, false) + ", T)\n" : ", T)\n";
    }
    text += Statements(2, false);
    return text + "T := T + DT\n";
  }

 private:
  std::mt19937 random_;
  int counter_ = 0;

  int Pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

  std::string Number() {
    static const char* const numbers[] = {"0", "1", "2", "0.5", "-1", "3.25", "1E-3", "10", "1E20", "-7", "0.1", "1E-30"};
    return numbers[Pick(12)];
  }

  std::string Variable(bool inFunction) {
    if (inFunction && Pick(2)) return Pick(2) ? "P" : "Q";
    return std::string(1, static_cast<char>('A' + Pick(4)));
  }

  std::string Expression(int depth, bool inFunction) {
    if (depth == 0 || Pick(4) == 0) {
      if (Pick(2)) return Variable(inFunction);
      const std::string number = Number();
      return number[0] == '-' ? "(" + number + ")" : number;
    }
    static const char* const operators[] = {" + ", " - ", " * ", " / ", " MOD ", " DIV ", " ^ ", " < ", " <= ",
                                            " > ", " >= ", " = ", " <> ", " AND ", " OR "};
    static const char* const functions[] = {"SIN", "COS", "TAN", "ATN", "LN",   "LOG",  "EXP", "SQR",
                                            "ABS", "INT", "ROUND", "FRAK", "FAK", "SGN"};
    switch (Pick(8)) {
      case 0: return functions[Pick(14)] + std::string("(") + Expression(depth - 1, inFunction) + ")";
      case 1: return "(-(" + Expression(depth - 1, inFunction) + "))";
      case 2: return "(NOT (" + Expression(depth - 1, inFunction) + "))";
      case 3: return "TY[" + Expression(depth - 1, inFunction) + "]";
      case 4: return "INTERPOLATE(" + Expression(depth - 1, inFunction) + ", TX, TY, " + std::to_string(1 + Pick(3)) + ")";
      case 5:
        if (!inFunction) return Pick(2) ? "F(" + Expression(depth - 1, false) + ", " + Expression(depth - 1, false) + ")"
                                        : "G(" + Expression(depth - 1, false) + ")";
        return "RANDOM";
      default:
        return "(" + Expression(depth - 1, inFunction) + operators[Pick(15)] + Expression(depth - 1, inFunction) + ")";
    }
  }

  std::string Statements(int depth, bool inFunction) {
    std::string text;
    for (int n = 1 + Pick(3); n > 0; --n) text += Statement(depth, inFunction);
    return text;
  }

  std::string Statement(int depth, bool inFunction) {
    const std::string target = Variable(inFunction);
    if (depth == 0) return target + " := " + Expression(2, inFunction) + "\n";
    // A loop of its own: no statement inside resets its count.
    const std::string counter = "I" + std::to_string(counter_++);
    switch (Pick(7)) {
      case 0:
        return "IF " + Expression(2, inFunction) + " THEN\n" + Statements(depth - 1, inFunction) + "ELSE\n" +
               Statements(depth - 1, inFunction) + "ENDIF\n";
      case 1: return "IF " + Expression(2, inFunction) + " THEN " + Statement(0, inFunction);
      case 2:
        return counter + " := 0\nWHILE " + counter + " < 3 AND " + Expression(1, inFunction) + " DO\n" + counter + " := " +
               counter + " + 1\n" + Statements(depth - 1, inFunction) + "ENDWHILE\n";
      case 3:
        return counter + " := 0\nREPEAT\n" + counter + " := " + counter + " + 1\n" + Statements(depth - 1, inFunction) +
               "UNTIL " + counter + " > 2 OR " + Expression(1, inFunction) + "\n";
      case 4:
        return "FOR " + counter + " := 1 TO SGN(" + Expression(1, inFunction) + ") + 2 STEP " + (Pick(2) ? "1" : "0.75") +
               " DO\n" +
               Statements(depth - 1, inFunction) + "NEXT\n";
      case 5:
        // What the interpreter makes in the flat code's place.
        switch (Pick(4)) {
          case 0: return "TY[" + Expression(1, inFunction) + "] := " + Expression(2, inFunction) + "\n";
          case 1: return target + " := FIT(" + Expression(1, inFunction) + ", TX, TY, " + std::to_string(1 + Pick(2)) + ")\n";
          case 2: return "IF " + Expression(1, inFunction) + " > 5 THEN STOP\n";
          default: break;
        }
        [[fallthrough]];
      default: return target + " := " + Expression(3, inFunction) + "\n";
    }
  }
};

TEST(FlatCode, RunsRandomModelsAsTheInterpreterDoes) {
  int flatModels = 0, totalSteps = 0, withCode = 0;
  constexpr int Models = 300;
  for (unsigned seed = 1; seed <= Models; ++seed) {
    ModelMaker maker(seed);
    const std::string values = maker.Values();
    const std::string model = maker.Model();
    SCOPED_TRACE(values + "---\n" + model);
    for (const bool checking : {true, false}) {
      const Trace flat = TraceRun(values.c_str(), model.c_str(), 20, checking, true);
      flatModels += TheRun().flatUsable ? 1 : 0;
      totalSteps += static_cast<int>(flat.steps.size());
      for (ErrorCode e : flat.errors) withCode += e != 0;
      const Trace interpreted = TraceRun(values.c_str(), model.c_str(), 20, checking, false);
      ASSERT_TRUE(flat == interpreted) << "seed " << seed << (checking ? " checking\n" : " plain\n") << values << "---\n"
                                       << model;
    }
  }
  // Only a statement left to the interpreter inside a FOR loop or a
  // function makes a whole chain the interpreter's.
  EXPECT_GT(flatModels, Models);
  // Long runs, and runs that end with a code.
  EXPECT_GT(totalSteps, 10 * 2 * Models);
  EXPECT_GT(withCode, 2 * Models / 10);
}

}  // namespace
}  // namespace vimra::engine
