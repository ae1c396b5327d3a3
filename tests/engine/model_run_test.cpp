#include "engine/model_run.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../lang/compile_helpers.h"

namespace vimra::engine {
namespace {

using platform::Real6;

// A model run made and compiled as another program would; the texts live
// as long as the run, which points into them.
struct Embedded {
  std::string values;
  std::string model;
  std::unique_ptr<ModelRun> run = std::make_unique<ModelRun>();
  CompileResult compiled;

  Embedded(std::string_view valuesText, std::string_view modelText, bool checking = true)
      : values(lang::testing::Text(valuesText)), model(lang::testing::Text(modelText)) {
    run->model.options.extendedChecking = checking;
    compiled = CompileModel(*run, values, model);
    // RANDOM starts from the clock at every compilation; the same seed for
    // a run alone and the same run beside another.
    run->model.randomState = 4711;
  }
};

// One step as bits: every value, what is present, the run state and the
// status word.
using StepBits = std::vector<std::uint64_t>;

StepBits Bits(const ModelRun& run) {
  StepBits bits;
  for (std::size_t n = 0; n <= lang::MaxNames; ++n) {
    std::uint64_t word = 0;
    const double v = run.current.values[n].ToDouble();
    std::memcpy(&word, &v, sizeof v);
    bits.push_back(word);
    bits.push_back(run.current.present[n]);
  }
  bits.push_back(run.current.flags);
  bits.push_back(run.status);
  bits.push_back(static_cast<std::uint64_t>(run.stepNumber));
  return bits;
}

// Both in the plain evaluator, which stops at any fault the arithmetic
// records: a flat oscillator with a logarithm that fails at step 51, and a
// table, an event and RANDOM in the interpreter, which must not see the
// other run's fault.
constexpr const char* PlainValues = "X := 1\nV := 0\nT := 0\nDT := 0.01\nK := 0";
constexpr const char* PlainModel = "X, V := RK4(V, -X, T)\nT := T + DT\nK := K + 1\nY := LN(50 - K)\nR := RANDOM";
constexpr const char* TableValues = "TX := ARRAY(0, 1, 2, 3)\nTY := ARRAY(0, 1, 4, 9)\nX := 0\nH1: X := 2";
constexpr const char* TableModel = "X := X + 0.01\nY := INTERPOLATE(X, TX, TY, 2)\nZ := RANDOM";
constexpr int Steps = 120;
constexpr int EventStep = 30;

void StepOf(ModelRun& run, int step, bool withEvent) {
  if (step == 1) Start(run);
  else if (withEvent && step == EventStep) FireEvent(run, 1);
  else Advance(run);
}

TEST(ModelRun, TwoInterleavedRunsEachGiveTheBitsOfARunAlone) {
  std::vector<StepBits> plainAlone, tableAlone, plainBeside, tableBeside;
  {
    Embedded plain(PlainValues, PlainModel, false);
    ASSERT_TRUE(plain.compiled.usable);
    for (int s = 1; s <= Steps; ++s) {
      StepOf(*plain.run, s, false);
      plainAlone.push_back(Bits(*plain.run));
    }
  }
  {
    Embedded table(TableValues, TableModel, false);
    ASSERT_TRUE(table.compiled.usable);
    for (int s = 1; s <= Steps; ++s) {
      StepOf(*table.run, s, true);
      tableAlone.push_back(Bits(*table.run));
    }
  }
  Embedded plain(PlainValues, PlainModel, false);
  Embedded table(TableValues, TableModel, false);
  for (int s = 1; s <= Steps; ++s) {
    StepOf(*plain.run, s, false);
    StepOf(*table.run, s, true);
    plainBeside.push_back(Bits(*plain.run));
    tableBeside.push_back(Bits(*table.run));
  }
  EXPECT_EQ(plainBeside, plainAlone);
  EXPECT_EQ(tableBeside, tableAlone);
  // The plain run's fault stopped it and nothing else.
  EXPECT_EQ(Status(*plain.run).phase, RunPhase::StoppedByError);
  EXPECT_EQ(Status(*plain.run).code, LogOfNonPositive);
  EXPECT_EQ(Status(*table.run).phase, RunPhase::Running);
}

TEST(ModelRun, TheConstantsOfTheValueSetAreListedReadAndSet) {
  Embedded e("FOR K := 1 TO 3 DO\nM := 2\nB := -0.5\nX := M * 3\nDT := 0.1\nIF X > 1 THEN Y := 7", "X := X + DT");
  ASSERT_TRUE(e.compiled.usable);
  std::vector<std::string> names;
  for (const Constant& c : Constants(*e.run)) names.push_back(c.name);
  // The loop's start, a computed value and a number inside a block are none.
  EXPECT_EQ(names, (std::vector<std::string>{"M", "B", "DT"}));
  EXPECT_EQ(ReadConstant(*e.run, "b"), Real6::FromDouble(-0.5));
  EXPECT_EQ(ReadConstant(*e.run, "X"), std::nullopt);
  EXPECT_FALSE(SetConstant(*e.run, "K", Real6::FromInt(5)));

  RunToEnd(*e.run, 3);
  EXPECT_EQ(ReadValue(*e.run, "X"), Real6::FromDouble(6) + Real6::FromDouble(0.1) + Real6::FromDouble(0.1));
  ASSERT_TRUE(SetConstant(*e.run, "M", Real6::FromInt(10)));
  ASSERT_TRUE(SetConstant(*e.run, "B", Real6::FromDouble(-1.5)));
  EXPECT_EQ(ReadConstant(*e.run, "B"), Real6::FromDouble(-1.5));
  // The next start computes afresh instead of replaying the history.
  Start(*e.run);
  EXPECT_EQ(ReadValue(*e.run, "X"), Real6::FromInt(30));
  EXPECT_EQ(ReadValue(*e.run, "B"), Real6::FromDouble(-1.5));
}

TEST(ModelRun, MethodAndStepLengthOverridesHoldForBothTiers) {
  struct Case {
    const char* model;
    std::uint8_t method;
    double y;
  };
  // Y' = Y from 1 with DT 0.1: EULER 1.1, RK2 1.105, RK4 1.10517083333.
  const Case cases[] = {
      {"Y := RK4(Y, T)", lang::MethodEuler, 1.1},
      {"Y := EULER(Y, T)", lang::MethodRk2, 1.105},
      {"INTEGRATE := EULER\nY := INTEGRATE(Y, T)", lang::MethodRk4, 1.10517083333},
  };
  for (const Case& c : cases) {
    for (const bool flat : {true, false}) {
      Embedded e("Y := 1\nDT := 0.1", c.model);
      ASSERT_TRUE(e.compiled.usable);
      e.run->flatCodeAllowed = flat;
      OverrideMethod(*e.run, c.method);
      RunToEnd(*e.run, 2);
      EXPECT_NEAR(ReadValue(*e.run, "Y")->ToDouble(), c.y, 1e-10) << c.model << (flat ? " flat" : "");
    }
  }
  Embedded e("Y := 1\nDT := 0.1", "Y := EULER(Y, T)");
  ASSERT_TRUE(OverrideStepLength(*e.run, Real6::FromDouble(0.5)));
  RunToEnd(*e.run, 2);
  EXPECT_EQ(ReadValue(*e.run, "Y"), Real6::FromDouble(1.5));
  Embedded computed("Y := 1\nDT := 1 / 10", "Y := EULER(Y, T)");
  EXPECT_FALSE(OverrideStepLength(*computed.run, Real6::FromDouble(0.5)));
}

TEST(ModelRun, TheStatusSaysHowTheRunEnded) {
  Embedded wrong("X := ", "");
  EXPECT_FALSE(wrong.compiled.usable);
  EXPECT_EQ(Status(*wrong.run).phase, RunPhase::NotCompiled);
  ASSERT_EQ(wrong.compiled.diagnostics.size(), 1u);
  EXPECT_FALSE(wrong.compiled.diagnostics[0].inModel);
  EXPECT_EQ(wrong.compiled.diagnostics[0].line, 1);

  Embedded failedStart("X := 1 / 0", "");
  Start(*failedStart.run);
  EXPECT_EQ(Status(*failedStart.run).phase, RunPhase::StoppedByError);
  EXPECT_EQ(Status(*failedStart.run).step, 0);

  Embedded ranged("X := 0", "X := X + 1 [0 .. 5]");
  EXPECT_EQ(Status(*ranged.run).phase, RunPhase::Ready);
  Start(*ranged.run);
  EXPECT_EQ(Status(*ranged.run).phase, RunPhase::Running);
  std::vector<std::int32_t> seen;
  RunToEnd(*ranged.run, 100, [&](const StepState&, std::int32_t step) { seen.push_back(step); });
  EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Status(*ranged.run).phase, RunPhase::EndedByModel);
  EXPECT_EQ(StoredRows(*ranged.run).size(), 6u);
  EXPECT_EQ(StoredRows(*ranged.run)[5].values[FindVariable(*ranged.run, "X")], Real6::FromInt(5));

  Embedded counted("X := 0", "X := X + 1");
  RunToEnd(*counted.run, 250);
  EXPECT_EQ(Status(*counted.run).phase, RunPhase::EndedBySteps);
  EXPECT_EQ(Status(*counted.run).step, 250);
  EXPECT_EQ(StoredRows(*counted.run).size(), static_cast<std::size_t>(HistoryLimit));

  Embedded dividing("X := 3", "X := X - 1\nY := 1 / X");
  RunToEnd(*dividing.run, 10);
  const RunStatus status = Status(*dividing.run);
  EXPECT_EQ(status.phase, RunPhase::StoppedByError);
  EXPECT_EQ(status.code, DivisionByZero);
  EXPECT_EQ(status.message, "Division med 0.");
  EXPECT_EQ(status.step, 3);
}

TEST(ModelRun, EachRunHasItsOwnMemory) {
  Embedded big("T := ARRAY[10000]", "X := T[1]");
  const std::string values = lang::testing::Text("T := ARRAY[10000]");
  const std::string model = lang::testing::Text("X := T[1]");
  // Short of room for the table, the text ends with the message; with no
  // room even for the lists, the memory is short.
  ModelRun small;
  small.model.arena = platform::Arena(4096);
  const CompileResult compiled = CompileModel(small, values, model);
  EXPECT_FALSE(compiled.usable);
  ASSERT_EQ(compiled.diagnostics.size(), 1u);
  EXPECT_EQ(compiled.diagnostics[0].message, "For lidt lager.");
  ModelRun none;
  none.model.arena = platform::Arena(0);
  EXPECT_TRUE(CompileModel(none, values, model).memoryShort);
  // Asked once, the flag is up again for the next compilation.
  EXPECT_TRUE(platform::HeapOk(none.model.arena));
  EXPECT_TRUE(big.compiled.usable);
  Start(*big.run);
  EXPECT_EQ(Status(*big.run).phase, RunPhase::Running);
}

}  // namespace
}  // namespace vimra::engine
