/*
 * Checks how a run moves from step to step: the stored history, sweep loops that make several
 * passes, events, stops and failed steps. The tests compile a model with Load and call Step on the
 * shared TheRun(), with true to start or restart the run and false to go on. RunSteps does this in
 * a row and collects the run state after each step, so a test can see where a curve breaks and
 * where the run stops. Values come from the current step, but whole tables are read from the model
 * itself through Element.
 */
#include "engine/step_driver.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine_helpers.h"

namespace vimra::engine {
namespace {

using testing::TheRun;

using testing::Load;
using testing::Value;

double Element(const char* table, int k) { return TheRun().model.tables[FindVariable(TheRun(), table)]->Element(k).ToDouble(); }

// Steps until the run stops or n steps were asked for; the run states seen.
std::vector<int> RunSteps(int n, ErrorCode& err) {
  // The start counts as one of the n steps, so n = 300 means one start and 299 steps of MODEL. The
  // state Stopped is collected too and is then the last one.
  std::vector<int> states;
  Step(TheRun(), true, err);
  states.push_back(TheRun().current.RunState());
  for (int i = 1; i < n && TheRun().current.RunState() != Stopped; ++i) {
    Step(TheRun(), false, err);
    states.push_back(TheRun().current.RunState());
  }
  return states;
}

TEST(StepDriver, TheHistoryReplaysTheFirst190StepsAndGoesOnFromStep190) {
  // The table C is not part of a step, so it counts how often MODEL ran.
  Load("C := ARRAY[1]\nX := 0\nDX := 1 [0 .. 1000]", "X := X + DX\nC[1] := C[1] + 1");
  ErrorCode err = 0;
  RunSteps(300, err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(TheRun().stepNumber, 300);
  EXPECT_EQ(TheRun().storedSteps, HistoryLimit);
  // MODEL does not run in the first step, so 300 steps give 299.
  EXPECT_EQ(Element("C", 1), 299);
  Step(TheRun(), true, err);
  for (int i = 2; i <= 190; ++i) Step(TheRun(), false, err);
  // The restarted run takes its 190 steps from the history without running MODEL, so C stands
  // still while X, which is stored, is 190 - 1 = 189.
  EXPECT_EQ(Element("C", 1), 299);
  EXPECT_EQ(Value("X"), 189);
  Step(TheRun(), false, err);
  // Step 191 is no longer in the history, so MODEL runs again, from the stored X of 189.
  EXPECT_EQ(Element("C", 1), 300);
  EXPECT_EQ(Value("X"), 190);
}

TEST(StepDriver, TableElementsBelongToTheStepsAfterTheFirst) {
  Load("T := ARRAY(1, 2, 3, 4, 5, 6, 7, 8, 9, 10)", "X := T");
  const std::uint8_t t = FindVariable(TheRun(), "T");
  ErrorCode err = 0;
  Step(TheRun(), true, err);
  // The start shows no element. Step 2 shows element 1 and step 11 element 10; at step 12 the
  // table is used up, so its value is marked as not present although the number 10 still stands
  // there.
  EXPECT_EQ(TheRun().current.present[t], 0);
  EXPECT_EQ(TheRun().current.present[FindVariable(TheRun(), "X")], 1);
  for (int step = 2; step <= 11; ++step) {
    Step(TheRun(), false, err);
    EXPECT_EQ(TheRun().current.present[t], 1) << step;
    EXPECT_EQ(TheRun().current.values[t].ToDouble(), step - 1) << step;
  }
  Step(TheRun(), false, err);
  EXPECT_EQ(TheRun().current.present[t], 0);
  EXPECT_EQ(TheRun().current.values[t].ToDouble(), 10);
}

TEST(StepDriver, StopWithoutASweepLoopEndsTheRunWithoutAnError) {
  Load("X := 0", "X := X + 1\nIF X > 3 THEN STOP");
  ErrorCode err = 0;
  const auto states = RunSteps(10, err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(states.back(), Stopped);
  // X becomes 4 in the fifth step, where STOP ends the run. That step is not counted, but its
  // value stays.
  EXPECT_EQ(TheRun().stepNumber, 4);
  EXPECT_EQ(Value("X"), 4);
}

TEST(StepDriver, ASweepLoopMakesOnePassPerValue) {
  Load("FOR K := 1 TO 3 DO\nX := 0", "X := X + K\nIF X > 5 THEN STOP");
  ErrorCode err = 0;
  const auto states = RunSteps(100, err);
  EXPECT_EQ(err, 0);
  // Pass 1: 1..6 (steps 1-7); pass 2 starts with a curve break; pass 3 too.
  int breaks = 0;
  for (int s : states) breaks += s == CurveBreak;
  // A break marks the start of a new pass, so three passes give two; the very first step is
  // Running.
  EXPECT_EQ(breaks, 2);
  EXPECT_EQ(states.front(), Running);
  EXPECT_EQ(states.back(), Stopped);
  EXPECT_EQ(TheRun().stepNumber, 9);
}

TEST(StepDriver, ALeftRangeChangesThePassLikeStop) {
  Load("FOR K := 1 TO 2 DO\nX := 0 [0 .. 10]", "X := X + 4");
  ErrorCode err = 0;
  const auto states = RunSteps(100, err);
  EXPECT_EQ(err, 0);
  // Pass 1 shows 0, 4 and 8. The step that reaches 12 leaves the range and becomes the first of
  // pass 2, marked CurveBreak; when the range is left again, K has no further value and the run
  // stops.
  EXPECT_EQ(states, (std::vector<int>{Running, Running, Running, CurveBreak, Running, Stopped}));
}

TEST(StepDriver, ClearScreenBreaksTheCurveForOneStep) {
  Load("X := 0", "X := X + 1\nIF X = 1 THEN CLEARSCREEN");
  ErrorCode err = 0;
  Step(TheRun(), true, err);
  Step(TheRun(), false, err);
  // X is 1 in this step, so CLEARSCREEN runs. At the next one X is 2, and both the request and the
  // break must be gone.
  EXPECT_TRUE(TheRun().current.flags & ClearScreenRequest);
  EXPECT_EQ(TheRun().current.RunState(), CurveBreak);
  Step(TheRun(), false, err);
  EXPECT_FALSE(TheRun().current.flags & ClearScreenRequest);
  EXPECT_EQ(TheRun().current.RunState(), Running);
}

TEST(StepDriver, EventsChangeTheValuesMidRunAndCanBeTakenBack) {
  Load("X := 0\nH3: X := 1000", "X := X + 1");
  ErrorCode err = 0;
  // Fills the history first, so that the event below falls in the middle of a run that is being
  // replayed.
  RunSteps(190, err);
  ASSERT_EQ(TheRun().storedSteps, 190);
  Step(TheRun(), true, err);
  for (int i = 2; i <= 40; ++i) Step(TheRun(), false, err);
  EXPECT_EQ(Value("X"), 39);
  ActivateEvent(TheRun(), 3, err);
  EXPECT_EQ(err, 0);
  // The event sets new values at the step where the run stands; it is not a step of its own. The
  // next step goes on from 1000 and breaks the curve, so the jump is not drawn as a line.
  EXPECT_EQ(TheRun().stepNumber, 40);
  EXPECT_EQ(Value("X"), 1000);
  Step(TheRun(), false, err);
  EXPECT_EQ(TheRun().stepNumber, 41);
  EXPECT_EQ(Value("X"), 1001);
  EXPECT_EQ(TheRun().current.RunState(), CurveBreak);
  Step(TheRun(), false, err);
  EXPECT_EQ(TheRun().current.RunState(), Running);

  // Event 0 brings back the values from before the event, X = 39 as at step 40, and the run goes
  // on from there with a break of its own.
  ActivateEvent(TheRun(), 0, err);
  EXPECT_EQ(Value("X"), 39);
  Step(TheRun(), false, err);
  EXPECT_EQ(Value("X"), 40);
  EXPECT_EQ(TheRun().current.RunState(), CurveBreak);

  // The history keeps the run without events.
  Step(TheRun(), true, err);
  for (int i = 2; i <= 45; ++i) Step(TheRun(), false, err);
  // Step 45 gives 44, as in the first run. Had the steps after the event been stored, X would be
  // above 1000 here.
  EXPECT_EQ(Value("X"), 44);
  // An event that does not exist does nothing.
  ActivateEvent(TheRun(), 5, err);
  EXPECT_EQ(Value("X"), 44);
  EXPECT_EQ(TheRun().current.RunState(), Running);
}

TEST(StepDriver, AnErrorInAnEventStopsTheRunWithItsCode) {
  Load("X := 0\nH9: X := 1 / X", "X := X + 0");
  ErrorCode err = 0;
  Step(TheRun(), true, err);
  ActivateEvent(TheRun(), 9, err);
  // X is 0 from the start, so the event itself divides by zero. The error comes back from
  // ActivateEvent without a step in between.
  EXPECT_EQ(err, 5 * 256);
  EXPECT_EQ(TheRun().current.RunState(), Stopped);
}

TEST(StepDriver, AFailedStepIsDiscarded) {
  Load("X := 3", "X := X - 1\nY := 1 / X");
  ErrorCode err = 0;
  const auto states = RunSteps(10, err);
  EXPECT_EQ(err, 5 * 256);
  // X goes 3, 2, 1 over the three good steps; the fourth makes it 0 and fails at 1 / X, so the
  // count stays at 3.
  EXPECT_EQ(TheRun().stepNumber, 3);
  EXPECT_EQ(states.back(), Stopped);
  // A failed start leaves step 0.
  Load("X := 1 / 0", "");
  err = 0;
  Step(TheRun(), true, err);
  EXPECT_EQ(err, 5 * 256);
  EXPECT_EQ(TheRun().stepNumber, 0);
}

TEST(StepDriver, ATableFileThatCannotBeCreatedStopsTheRunWithCodeOne) {
  Load("X := 0\nWRITE 'FINDES/IKKE' : X", "X := X + 1");
  ErrorCode err = 0;
  Step(TheRun(), true, err);
  // The directory in the name does not exist. The file is opened during the start, so the run
  // fails before it has a first step.
  EXPECT_EQ(err, 1 * 256);
  EXPECT_EQ(TheRun().stepNumber, 0);
}

TEST(StepDriver, TheViewPositionIsSavedAndRestored) {
  Load("FOR K := 1 TO 3 DO\nX := 0", "X := X + 1\nIF X > 2 THEN STOP");
  ErrorCode err = 0;
  Step(TheRun(), true, err);
  Step(TheRun(), false, err);
  // Saved at step 2 in the pass for K = 1. The five steps that follow reach X = 3 and so go into a
  // later pass, which the restore has to undo as well.
  SaveViewPosition(TheRun());
  const double x = Value("X");
  for (int i = 0; i < 5; ++i) Step(TheRun(), false, err);
  const std::int32_t reached = TheRun().stepNumber;
  RestoreViewPosition(TheRun());
  EXPECT_EQ(TheRun().stepNumber, 2);
  // The view goes back to step 2, but writtenSteps keeps the furthest step reached.
  EXPECT_EQ(TheRun().writtenSteps, reached);
  EXPECT_EQ(Value("X"), x);
}

}  // namespace
}  // namespace vimra::engine
