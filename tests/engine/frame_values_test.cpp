#include "engine/frame_values.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../lang/compile_helpers.h"
#include "engine/model_run.h"

namespace vimra::engine {
namespace {

using platform::Real6;

// A spring run beside its animation; the texts live as long as the run.
struct Animated {
  std::string values = lang::testing::Text("X := 0.1\nV := 0\nK := 20\nT := 0\nDT := 0.02\nNUL := 0");
  std::string model = lang::testing::Text(
      "FUNC SKUB(A)\nX := X + A\nRETURN X\nENDFUNC\nX, V := RK4(V, -K * X, T)\nT := T + DT");
  std::string text;
  std::unique_ptr<ModelRun> run = std::make_unique<ModelRun>();
  lang::AnimationText animation;

  explicit Animated(std::string_view animationLines, bool checking = true) : text(lang::testing::Text(animationLines)) {
    run->model.options.extendedChecking = checking;
    EXPECT_TRUE(CompileModel(*run, values, model).usable);
    animation = lang::CompileAnimation(run->model, text, nullptr);
    EXPECT_TRUE(animation.Usable());
  }
};

TEST(FrameValues, AFrameHoldsTheExpressionsAtTheRunsCurrentStep) {
  Animated a("KUGLE X, 2 * V, 0.05\nTEKST 0, 0, \"t\", T + 1\nPUNKT SKUB(1), SKUB(2)");
  Frame frame;
  for (int step = 1; step <= 3; ++step) {
    step == 1 ? Start(*a.run) : Advance(*a.run);
    ASSERT_FALSE(EvaluateFrame(*a.run, a.animation, frame));
    ASSERT_EQ(frame.objects.size(), 3U);
    EXPECT_EQ(frame.objects[0].values[0], *ReadValue(*a.run, "X"));
    EXPECT_EQ(frame.objects[0].values[1], Real6::FromInt(2) * *ReadValue(*a.run, "V"));
    EXPECT_EQ(frame.objects[1].values[2], *ReadValue(*a.run, "T") + Real6::FromInt(1));
    EXPECT_EQ(frame.objects[1].label, "t");
    // Each argument reads the step's own values, whatever one before it
    // did to them.
    EXPECT_EQ(frame.objects[2].values[0], *ReadValue(*a.run, "X") + Real6::FromInt(1));
    EXPECT_EQ(frame.objects[2].values[1], *ReadValue(*a.run, "X") + Real6::FromInt(2));
  }
}

// Whatever a frame's expression does, checking evaluator or not, the run it
// reads goes on with the bits it has alone, and its status stays its own.
TEST(FrameValues, BadValuesAreFaultsWithTheirMessageAndTheRunGoesOnUntouched) {
  struct Case {
    const char* animation;
    const char* message;  // UTF-8
  };
  const Case cases[] = {
      {"PUNKT 0, 0\nPUNKT X / NUL, 0", "Division med 0."},
      {"PUNKT 1E30 * 1E30 * X, 0", "Overløb i beregningerne (*)."},
      {"KUGLE 0, 0, EXP(1000 * K)", "Overløb i beregningerne (EXP)."},
      {"TEKST 0, 0, \"x\", LN(NUL)", "Ikke LOG/LN til negative tal."},
      // A function that moves the model's X, then fails.
      {"PUNKT SKUB(1), SKUB(1) / NUL", "Division med 0."},
  };
  for (const bool checking : {true, false}) {
    for (const Case& c : cases) {
      Animated a(c.animation, checking);
      Animated alone("", checking);
      Start(*a.run);
      Start(*alone.run);
      Frame frame;
      const std::optional<FrameFault> fault = EvaluateFrame(*a.run, a.animation, frame);
      ASSERT_TRUE(fault) << c.animation;
      EXPECT_EQ(platform::Cp865ToUtf8(fault->message), c.message) << c.animation;
      EXPECT_EQ(fault->line, std::string_view(c.animation).starts_with("PUNKT 0, 0\n") ? 2 : 1);
      EXPECT_EQ(Status(*a.run).phase, RunPhase::Running);
      EXPECT_EQ(a.run->stack.depth, 0);
      for (int step = 2; step <= 5; ++step) {
        Advance(*a.run);
        Advance(*alone.run);
        EvaluateFrame(*a.run, a.animation, frame);
      }
      EXPECT_EQ(a.run->stepNumber, alone.run->stepNumber);
      EXPECT_EQ(a.run->current.flags, alone.run->current.flags);
      EXPECT_EQ(*ReadValue(*a.run, "X"), *ReadValue(*alone.run, "X"));
      EXPECT_EQ(Status(*a.run).phase, RunPhase::Running);
    }
  }
}

}  // namespace
}  // namespace vimra::engine
