#include "engine/step_driver.h"

#include "engine/faults.h"
#include "engine/flat_code.h"
#include "engine/operand_stack.h"
#include "lang/nodes.h"
#include "lang/table_files.h"
#include "settings/settings_file.h"

namespace vimra::engine {

using lang::LoopSaveCell;
using lang::RangeRecord;
using lang::StatementNode;

StepState CurrentState;
std::int32_t StepNumber = 0;
std::int32_t StoredSteps = 0;
std::int32_t WrittenSteps = 0;
std::uint8_t EventState = 0;

namespace {

std::array<StepState, HistoryLimit + 1> stepHistory;  // 1..190

struct SavedPosition {
  std::int32_t stepNumber = 0;
  StepState state;
};
SavedPosition eventSave;
SavedPosition viewSave;

// The loop records of the sweep loop's chain, to and from a save list.
void SaveLoops(LoopSaveCell* list) {
  LoopSaveCell* cell = list;
  for (StatementNode* node = lang::Roots.SweepLoop; node && cell; node = node->next, cell = cell->next)
    if (node->loop) cell->copy = *node->loop;
}

void RestoreLoops(const LoopSaveCell* list) {
  const LoopSaveCell* cell = list;
  for (StatementNode* node = lang::Roots.SweepLoop; node && cell; node = node->next, cell = cell->next)
    if (node->loop) *node->loop = cell->copy;
}

void CopyRanges(const RangeRecord* from, RangeRecord* to) {
  for (; from && to; from = from->next, to = to->next) {
    to->lo = from->lo;
    to->hi = from->hi;
  }
}

bool OutsideItsRange(const RangeRecord& range) {
  const platform::Real6 value = CurrentState.values[range.variable];
  return value < range.lo || value > range.hi;
}

void CheckRanges() {
  const RangeRecord* range = lang::Roots.RangeList;
  while (range && CurrentState.RunState() != Stopped) {
    if (OutsideItsRange(*range)) {
      NextPass();
      range = lang::Roots.RangeList;
    } else {
      range = range->next;
    }
  }
}

// The names that are tables, found once at the start of a run: the
// compiled model does not change its tables while it runs.
std::array<std::uint8_t, lang::MaxNames + 1> tableNames{};
int tableCount = 0;

void FindTables() {
  tableCount = 0;
  for (int i = 0; i <= lang::MaxNames; ++i)
    if (lang::Tables[static_cast<std::size_t>(i)]) tableNames[static_cast<std::size_t>(tableCount++)] = static_cast<std::uint8_t>(i);
}

// Table element j belongs to step j + 1.
void LoadTableValues() {
  const std::int32_t element = StepNumber - 1;
  for (int t = 0; t < tableCount; ++t) {
    const std::uint8_t i = tableNames[static_cast<std::size_t>(t)];
    const lang::TableDescriptor* table = lang::Tables[i];
    if (element >= 1 && table->size >= element) {
      CurrentState.values[i] = table->Element(element);
      CurrentState.present[i] = 1;
    } else {
      CurrentState.present[i] = 0;
    }
  }
}

// Step 1: the initial values from VÆRDIER.
void StartRun(ErrorCode& err) {
  ForgetFlatCode();
  CurrentState.flags = settings::SettingsFlags;
  FaultCode = platform::NoFault;
  FindTables();
  StepNumber = 1;
  WrittenSteps = 0;
  EventState = 0;
  if (!lang::OpenTableOutput()) err = TableFileWriteError;
  if (StoredSteps != 0) {
    CurrentState = stepHistory[1];
    lang::KeepStartRow(CurrentState.values);
    return;
  }
  for (int i = 1; i <= lang::MaxNames; ++i) {
    CurrentState.values[static_cast<std::size_t>(i)] = platform::Real6();
    CurrentState.present[static_cast<std::size_t>(i)] = lang::KindOf(static_cast<std::uint8_t>(i)) == lang::PlainVariable;
  }
  CurrentState.present[0] = 0;
  RunList(lang::Roots.ValuesProgram, 0);
  if (CurrentState.RunState() != Stopped) CheckRanges();
  if (CurrentState.RunState() == Stopped) {
    StepNumber = 0;
    return;
  }
  StoredSteps = 1;
  stepHistory[1] = CurrentState;
  lang::KeepStartRow(CurrentState.values);
}

// The next step: computed, or replayed from the history.
void NextStep(ErrorCode& err) {
  if (StepNumber > StoredSteps || EventState != 0) {
    LoadTableValues();
    RunModelProgram();
    if (CurrentState.RunState() != Stopped) CheckRanges();
    LoadTableValues();
    if ((CurrentState.flags & ClearScreenRequest) && CurrentState.RunState() == Running)
      CurrentState.SetRunState(CurveBreak);
    if (CurrentState.RunState() == Stopped) {
      --StepNumber;
      return;
    }
    if (StoredSteps < HistoryLimit && EventState == 0) {
      stepHistory[static_cast<std::size_t>(++StoredSteps)] = CurrentState;
      if (StoredSteps == HistoryLimit) {
        CopyRanges(lang::Roots.RangeList, lang::Roots.RangeListCopy);
        SaveLoops(lang::Roots.HistoryEndLoops);
      }
    }
  } else {
    CurrentState = stepHistory[static_cast<std::size_t>(StepNumber)];
    if (StepNumber == HistoryLimit) {
      // Computing goes on at step 191 in the state of step 190.
      CopyRanges(lang::Roots.RangeListCopy, lang::Roots.RangeList);
      RestoreLoops(lang::Roots.HistoryEndLoops);
    }
  }
  if (EventState == 2) {
    CurrentState.SetRunState(CurveBreak);
    EventState = 1;
  }
  if (StepNumber > WrittenSteps && !lang::WriteTableRecord(CurrentState.values)) {
    err = static_cast<ErrorCode>(TableFileWriteError << 8);
    CurrentState.SetRunState(Stopped);
  }
}

// A stopped run given an event number by ActivateEvent runs that event.
void RunHandedEvent(ErrorCode& err) {
  if (err < 1 || err > 9) return;
  --StepNumber;
  const int k = err;
  err = 0;
  RunList(lang::Roots.EventChains[static_cast<std::size_t>(k)], 0);
  if (CurrentState.RunState() != Stopped) CheckRanges();
  EventState = 2;
}

}  // namespace

void Step(bool start, ErrorCode& err) {
  // The caller's word is the step's error word for as long as the step runs,
  // and no longer: it may be a local that is gone afterwards.
  ErrorCode* const previous = ErrorWord;
  ErrorWord = &err;
  NodesLeft = NodeBudget;
  ++StepNumber;
  if (EventState != 2) CurrentState.flags &= static_cast<std::uint8_t>(~ClearScreenRequest);
  if (start) StartRun(err);
  else if (CurrentState.RunState() != Stopped) NextStep(err);
  else RunHandedEvent(err);
  ErrorWord = previous;
}

void ActivateEvent(int k, ErrorCode& err) {
  if (k == 0) {
    if (EventState == 0) return;
    CurrentState = eventSave.state;
    RestoreLoops(lang::Roots.EventSaveLoops);
    EventState = 2;
    return;
  }
  if (k < 1 || k > 9 || !lang::Roots.EventChains[static_cast<std::size_t>(k)]) return;
  eventSave.state = CurrentState;
  SaveLoops(lang::Roots.EventSaveLoops);
  CurrentState.SetRunState(Stopped);
  err = static_cast<ErrorCode>(k);
  Step(false, err);
}

void SaveViewPosition() {
  viewSave.stepNumber = StepNumber;
  viewSave.state = CurrentState;
  SaveLoops(lang::Roots.ViewSaveLoops);
}

void RestoreViewPosition() {
  WrittenSteps = StepNumber;
  StepNumber = viewSave.stepNumber;
  CurrentState = viewSave.state;
  RestoreLoops(lang::Roots.ViewSaveLoops);
}

void NextPass() {
  ResetStack();
  if (lang::Roots.SweepLoop) RunList(lang::Roots.SweepLoop, 0);
  if (!lang::Roots.SweepLoop || lang::Roots.SweepLoop->loop->variable > lang::LoopNotEntered) {
    CurrentState.SetRunState(Stopped);
    return;
  }
  if (CurrentState.RunState() == Running) {
    RunList(lang::Roots.ModelProgram, 0);
    if (CurrentState.RunState() == Running) CurrentState.SetRunState(CurveBreak);
  }
}

lang::CompileErrors Compile(std::string_view valuesText, std::string_view modelText) {
  ForgetFlatCode();
  ResetStack();
  CurrentState.flags = settings::SettingsFlags;
  StoredSteps = 0;
  StepNumber = 0;
  EventState = 0;
  return lang::CompileTexts(valuesText, modelText);
}

}  // namespace vimra::engine
