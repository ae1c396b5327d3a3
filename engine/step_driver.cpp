/*
 * Moves a run forward one step at a time, either computing the step or copying it from the
 * history. Step takes over the fault word, then StepOwned counts the step up and picks one of
 * three ways: a start, a next step or, on a stopped run, an event whose number came in through the
 * error word. Computed values pass a range check, which asks for new passes of the sweep loop
 * until the ranges hold or the run stops. A step that ends Stopped takes its count back.
 */
#include "engine/step_driver.h"

#include "engine/faults.h"
#include "engine/flat_code.h"
#include "engine/operand_stack.h"
#include "lang/compiled_model.h"
#include "lang/nodes.h"
#include "lang/table_files.h"

namespace vimra::engine {

using lang::LoopSaveCell;
using lang::RangeRecord;
using lang::StatementNode;

namespace {

// The arithmetic's fault word is the run's own while one of its steps is
// computed, and goes back to the run afterwards.
class OwnFaultWord {
 public:
  explicit OwnFaultWord(ModelRun& run) : run_(run) { FaultCode = run.faultCode; }
  ~OwnFaultWord() { run_.faultCode = FaultCode; }
  OwnFaultWord(const OwnFaultWord&) = delete;
  OwnFaultWord& operator=(const OwnFaultWord&) = delete;

 private:
  ModelRun& run_;
};

// The loop records of the sweep loop's chain, to and from a save list.
void SaveLoops(ModelRun& run, LoopSaveCell* list) {
  // Cells pair with nodes by position: a node without a loop record still uses up a cell, so
  // saving and restoring stay in line.
  LoopSaveCell* cell = list;
  for (StatementNode* node = run.model.roots.SweepLoop; node && cell; node = node->next, cell = cell->next)
    if (node->loop) cell->copy = *node->loop;
}

void RestoreLoops(ModelRun& run, const LoopSaveCell* list) {
  const LoopSaveCell* cell = list;
  for (StatementNode* node = run.model.roots.SweepLoop; node && cell; node = node->next, cell = cell->next)
    if (node->loop) *node->loop = cell->copy;
}

// Copies the bounds alone, pairing records by position, so both lists must name their variables in
// the same order.
void CopyRanges(const RangeRecord* from, RangeRecord* to) {
  for (; from && to; from = from->next, to = to->next) {
    to->lo = from->lo;
    to->hi = from->hi;
  }
}

bool OutsideItsRange(const ModelRun& run, const RangeRecord& range) {
  const platform::Real6 value = run.current.values[range.variable];
  return value < range.lo || value > range.hi;
}

void CheckRanges(ModelRun& run) {
  const RangeRecord* range = run.model.roots.RangeList;
  while (range && run.current.RunState() != Stopped) {
    if (OutsideItsRange(run, *range)) {
      NextPass(run);
      // A new pass can move variables whose ranges were already checked, so checking begins again
      // at the head of the list.
      range = run.model.roots.RangeList;
    } else {
      range = range->next;
    }
  }
}

void FindTables(ModelRun& run) {
  run.tableCount = 0;
  for (int i = 0; i <= lang::MaxNames; ++i)
    if (run.model.tables[static_cast<std::size_t>(i)])
      run.tableNames[static_cast<std::size_t>(run.tableCount++)] = static_cast<std::uint8_t>(i);
}

// Table element j belongs to step j + 1.
void LoadTableValues(ModelRun& run) {
  StepState& state = run.current;
  const std::int32_t element = run.stepNumber - 1;
  for (int t = 0; t < run.tableCount; ++t) {
    const std::uint8_t i = run.tableNames[static_cast<std::size_t>(t)];
    const lang::TableDescriptor* table = run.model.tables[i];
    if (element >= 1 && table->size >= element) {
      state.values[i] = table->Element(element);
      state.present[i] = 1;
    } else {
      // A table of size 3 fills steps 2 to 4; at step 5 the variable is marked absent, though its
      // slot keeps the old number.
      state.present[i] = 0;
    }
  }
}

// Step 1: the initial values from VÆRDIER.
void StartRun(ModelRun& run, ErrorCode& err) {
  ForgetFlatCode(run);
  StepState& state = run.current;
  state.flags = run.model.options.methodFlags;
  FaultCode = platform::NoFault;
  FindTables(run);
  run.stepNumber = 1;
  run.writtenSteps = 0;
  run.eventState = 0;
  if (!lang::OpenTableOutput(run.model.output)) err = TableFileWriteError;
  // With a stored history, step 1 is its first row and VÆRDIER is not run; whoever changes the
  // inputs must therefore set storedSteps to 0.
  if (run.storedSteps != 0) {
    state = run.history[1];
    lang::KeepStartRow(run.model.output, state.values);
    return;
  }
  for (int i = 1; i <= lang::MaxNames; ++i) {
    state.values[static_cast<std::size_t>(i)] = platform::Real6();
    state.present[static_cast<std::size_t>(i)] =
        lang::KindOf(run.model.names, static_cast<std::uint8_t>(i)) == lang::PlainVariable;
  }
  state.present[0] = 0;
  RunList(run, run.model.roots.ValuesProgram, 0);
  if (state.RunState() != Stopped) CheckRanges(run);
  if (state.RunState() == Stopped) {
    // storedSteps is still 0 here, so another start runs VÆRDIER again.
    run.stepNumber = 0;
    return;
  }
  run.storedSteps = 1;
  run.history[1] = state;
  lang::KeepStartRow(run.model.output, state.values);
}

// The next step: computed, or replayed from the history.
void NextStep(ModelRun& run, ErrorCode& err) {
  StepState& state = run.current;
  lang::ModelRoots& roots = run.model.roots;
  // Once an event has run, the stored rows no longer describe this run: after an event at step 40
  // of a replay, step 41 is computed even if 190 rows are stored.
  if (run.stepNumber > run.storedSteps || run.eventState != 0) {
    LoadTableValues(run);
    RunModelProgram(run);
    if (state.RunState() != Stopped) CheckRanges(run);
    // Loaded a second time because the model and any new passes ran in between and may have left
    // other values in the table slots.
    LoadTableValues(run);
    if ((state.flags & ClearScreenRequest) && state.RunState() == Running) state.SetRunState(CurveBreak);
    if (state.RunState() == Stopped) {
      --run.stepNumber;
      return;
    }
    if (run.storedSteps < HistoryLimit && run.eventState == 0) {
      run.history[static_cast<std::size_t>(++run.storedSteps)] = state;
      // A row holds neither range bounds nor loop records, so both are saved with row 190 for a
      // replay to continue from.
      if (run.storedSteps == HistoryLimit) {
        CopyRanges(roots.RangeList, roots.RangeListCopy);
        SaveLoops(run, roots.HistoryEndLoops);
      }
    }
  } else {
    state = run.history[static_cast<std::size_t>(run.stepNumber)];
    if (run.stepNumber == HistoryLimit) {
      // Computing goes on at step 191 in the state of step 190.
      CopyRanges(roots.RangeListCopy, roots.RangeList);
      RestoreLoops(run, roots.HistoryEndLoops);
    }
  }
  if (run.eventState == 2) {
    state.SetRunState(CurveBreak);
    run.eventState = 1;
  }
  // Without a table file there is no record, and its count of rows is
  // never read: the call is spared.
  if (run.stepNumber > run.writtenSteps && run.model.output.writeCount != 0 &&
      !lang::WriteTableRecord(run.model.output, state.values)) {
    err = static_cast<ErrorCode>(TableFileWriteError << 8);
    state.SetRunState(Stopped);
  }
}

// A stopped run given an event number by ActivateEvent runs that event.
void RunHandedEvent(ModelRun& run, ErrorCode& err) {
  if (err < 1 || err > 9) return;
  // StepOwned has already counted a step, but an event belongs to the current one.
  --run.stepNumber;
  const int k = err;
  // err is also the run's error word by now, so an event number left in it would read as a
  // run-time code.
  err = 0;
  RunList(run, run.model.roots.EventChains[static_cast<std::size_t>(k)], 0);
  if (run.current.RunState() != Stopped) CheckRanges(run);
  run.eventState = 2;
}

void StepOwned(ModelRun& run, bool start, ErrorCode& err) {
  // The caller's word is the step's error word for as long as the step runs,
  // and no longer: it may be a local that is gone afterwards.
  ErrorCode* const previous = run.errorWord;
  run.errorWord = &err;
  run.nodesLeft = run.nodeBudget;
  ++run.stepNumber;
  // After an event the request is kept, so that the following step still sees it and turns Running
  // into CurveBreak.
  if (run.eventState != 2) run.current.flags &= static_cast<std::uint8_t>(~ClearScreenRequest);
  if (start) StartRun(run, err);
  else if (run.current.RunState() != Stopped) NextStep(run, err);
  else RunHandedEvent(run, err);
  run.errorWord = previous;
}

}  // namespace

void Step(ModelRun& run, bool start, ErrorCode& err) {
  const OwnFaultWord own(run);
  StepOwned(run, start, err);
}

void ActivateEvent(ModelRun& run, int k, ErrorCode& err) {
  const lang::ModelRoots& roots = run.model.roots;
  if (k == 0) {
    if (run.eventState == 0) return;
    // Taking an event back restores values and loops but sets eventState to 2, so the next step is
    // computed and marked CurveBreak.
    run.current = run.eventSave.state;
    RestoreLoops(run, roots.EventSaveLoops);
    run.eventState = 2;
    return;
  }
  if (k < 1 || k > 9 || !roots.EventChains[static_cast<std::size_t>(k)]) return;
  // The state is saved before it is set to Stopped, so taking the event back does not bring back a
  // stopped run. Stopped is what sends Step to the event, with k travelling in err.
  run.eventSave.state = run.current;
  SaveLoops(run, roots.EventSaveLoops);
  run.current.SetRunState(Stopped);
  err = static_cast<ErrorCode>(k);
  Step(run, false, err);
}

void SaveViewPosition(ModelRun& run) {
  run.viewSave.stepNumber = run.stepNumber;
  run.viewSave.state = run.current;
  SaveLoops(run, run.model.roots.ViewSaveLoops);
}

void RestoreViewPosition(ModelRun& run) {
  run.writtenSteps = run.stepNumber;
  run.stepNumber = run.viewSave.stepNumber;
  run.current = run.viewSave.state;
  RestoreLoops(run, run.model.roots.ViewSaveLoops);
}

// Runs the sweep loop's chain, then MODEL, so that the range check sees values of the new pass.
// Without a sweep loop, or when its loop record shows no further turn, the run is Stopped, which
// also ends CheckRanges.
void NextPass(ModelRun& run) {
  StatementNode* const sweep = run.model.roots.SweepLoop;
  run.stack.depth = 0;
  if (sweep) RunList(run, sweep, 0);
  if (!sweep || sweep->loop->variable > lang::LoopNotEntered) {
    run.current.SetRunState(Stopped);
    return;
  }
  if (run.current.RunState() == Running) {
    RunList(run, run.model.roots.ModelProgram, 0);
    if (run.current.RunState() == Running) run.current.SetRunState(CurveBreak);
  }
}

lang::CompileErrors Compile(ModelRun& run, std::string_view valuesText, std::string_view modelText) {
  ForgetFlatCode(run);
  run.stack.depth = 0;
  run.current.flags = run.model.options.methodFlags;
  // With no stored rows the next start must run the newly compiled VÆRDIER instead of replaying
  // the old model's steps.
  run.storedSteps = 0;
  run.stepNumber = 0;
  run.eventState = 0;
  const OwnFaultWord own(run);
  return lang::CompileTexts(run.model, valuesText, modelText);
}

bool FinishTableFile(ModelRun& run, std::int32_t rows) { return lang::FinishTableFile(run.model.output, rows); }

}  // namespace vimra::engine
