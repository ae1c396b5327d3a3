// The step driver: a run as a sequence of steps, the 190-step history, the
// passes of the sweep loop, ranges, events and the table file. Each routine
// works on the run it is handed; the model run's interface
// (engine/model_run.h) is built on them.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/interpreter.h"
#include "engine/run_state.h"
#include "lang/statements.h"

namespace vimra::engine {

// Starts a run (start) or produces the next step; err is the caller's word.
void Step(ModelRun& run, bool start, ErrorCode& err);
// Fires event k (1..9) at the current step, or goes back to before the last
// event (0).
void ActivateEvent(ModelRun& run, int k, ErrorCode& err);
void SaveViewPosition(ModelRun& run);
void RestoreViewPosition(ModelRun& run);

// Resets what a compilation makes stale (history, stack, flat code, the
// flags from the options) and compiles both texts into the run's model.
lang::CompileErrors Compile(ModelRun& run, std::string_view valuesText, std::string_view modelText);

// When a run that wrote a table file is left: the file is finished with the
// rows of the steps written; false when that failed, for the caller to say.
bool FinishTableFile(ModelRun& run, std::int32_t rows);

// Used by the interpreter's STOP.
void NextPass(ModelRun& run);

}  // namespace vimra::engine
