/*
 * Drives one or two steps of small models and compares the integrated variables with values worked
 * out by hand for EULER, RK2 and RK4. OneStep compiles a pair of texts with Load, starts the run
 * and takes one further step on the shared TheRun(), after which Value reads the outcome by name.
 * A new Load replaces the model before, so a test can go through several models in a row.
 * testing::Defaults is shared as well, and a test that changes it must put it back.
 */
#include "engine/integration.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine_helpers.h"

namespace vimra::engine {
namespace {

using testing::TheRun;

using testing::Load;
using testing::Value;

// One step of a model whose VÆRDIER sets the start and whose MODEL
// integrates once.
void OneStep(const char* values, const char* model) {
  Load(values, model);
  ErrorCode err = 0;
  // The step with true computes the start values; the first integration takes place in the step
  // with false.
  Step(TheRun(), true, err);
  ASSERT_EQ(err, 0);
  Step(TheRun(), false, err);
  ASSERT_EQ(err, 0);
}

TEST(Integration, TheThreeMethodsOnYPrimeEqualsY) {
  struct Case {
    const char* method;
    double y;
  };
  // With Y' = Y and a step of 0.1, EULER gives 1 + 0.1, RK2 adds 0.1²/2 = 0.005, and RK4 adds
  // 0.1³/6 + 0.1⁴/24 on top, 1.10517083333.
  const Case cases[] = {{"EULER", 1.1}, {"RK2", 1.105}, {"RK4", 1.10517083333}};
  for (const Case& c : cases) {
    OneStep("Y := 1\nDT := 0.1", (std::string("Y := ") + c.method + "(Y, T)").c_str());
    EXPECT_NEAR(Value("Y"), c.y, 1e-10) << c.method;
  }
}

TEST(Integration, TheIndependentVariableIsBackAtItsStart) {
  // The slope is T itself: EULER takes it at the start, 0, while the other two reach the exact
  // 1/2. Their intermediate points move T, which must be 0 again afterwards.
  const std::pair<const char*, double> cases[] = {{"EULER", 0}, {"RK2", 0.5}, {"RK4", 0.5}};
  for (const auto& [method, y] : cases) {
    OneStep("T := 0\nY := 0\nDT := 1", (std::string("Y := ") + method + "(T, T)").c_str());
    EXPECT_NEAR(Value("Y"), y, 1e-12) << method;
    EXPECT_EQ(Value("T"), 0) << method;
  }
}

TEST(Integration, CoupledVariablesSeeEachOthersStartValues) {
  OneStep("X := 1\nV := 0\nDT := 0.1", "X, V := EULER(V, -X, T)");
  // X gets 1 + 0.1 * 0 = 1. Had V been updated first, X would have become 0.99.
  EXPECT_EQ(Value("X"), 1);
  EXPECT_NEAR(Value("V"), -0.1, 1e-12);
}

TEST(Integration, PlainIntegrateFollowsTheSettingsAndTheMethodStatement) {
  testing::Defaults.methodFlags = lang::MethodRk2;
  OneStep("Y := 1\nDT := 0.1", "Y := INTEGRATE(Y, T)");
  EXPECT_NEAR(Value("Y"), 1.105, 1e-10);
  OneStep("Y := 1\nDT := 0.1", "INTEGRATE := RK4\nY := INTEGRATE(Y, T)");
  EXPECT_NEAR(Value("Y"), 1.10517083333, 1e-10);
  // The defaults outlive the test, and RK2 left here would change later models that use a plain
  // INTEGRATE.
  testing::Defaults.methodFlags = 0;
}

TEST(Integration, AZeroStepLeavesEverythingAndAnOverflowStopsTheStep) {
  OneStep("Y := 3\nDT := 0", "Y := RK4(Y * Y, T)");
  EXPECT_EQ(Value("Y"), 3);

  Load("Y := 1E37\nDT := 1", "Y := EULER(8E37, T)");
  ErrorCode err = 0;
  Step(TheRun(), true, err);
  Step(TheRun(), false, err);
  EXPECT_EQ(testing::Code(err), PlusOverflow);
  // The step that overflowed is not counted, so the number stays at that of the start.
  EXPECT_EQ(TheRun().stepNumber, 1);
}

TEST(Integration, AnOscillatorKeepsItsEnergyWithRk4) {
  Load("X := 1\nV := 0\nT := 0\nDT := 0.01", "X, V := RK4(V, -X, T)\nT := T + DT");
  ErrorCode err = 0;
  Step(TheRun(), true, err);
  // 628 steps of 0.01 bring T to 6.28, where the exact solution is X = cos T and V = -sin T.
  for (int i = 0; i < 628; ++i) Step(TheRun(), false, err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(Value("X"), std::cos(6.28), 1e-8);
  EXPECT_NEAR(Value("V"), -std::sin(6.28), 1e-8);
}

}  // namespace
}  // namespace vimra::engine
