// The model run: the one way to run a model, in the small shape of a
// simulation interface (make one, set a value, step, read a value). A
// ModelRun (run_state.h) owns its arena, names, tables and steps, so runs
// side by side in one program never meet, and interleaving their steps
// gives each the bits it gives alone.
//
//   engine::ModelRun run;
//   run.model.options.extendedChecking = false;
//   if (!engine::CompileModel(run, values, model).usable) ...;
//   engine::SetConstant(run, "K", platform::Real6::FromInt(3));
//   engine::RunToEnd(run, 1000, [](const engine::StepState& s, std::int32_t step) { ... });
//   if (engine::Status(run).phase == engine::RunPhase::StoppedByError) ...;
//
// Texts are code page 865, as everywhere inside; each text ends at its
// character 26 or at its end.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run_state.h"
#include "engine/step_driver.h"
#include "lang/statements.h"
#include "platform/real6.h"

namespace vimra::engine {

// --- compiling ----------------------------------------------------------------

// One compile error: its place in its text and the message, as the editor
// shows them.
struct Diagnostic {
  bool inModel = false;  // MODEL's, else VÆRDIER's
  std::uint16_t line = 0;
  std::uint16_t column = 0;
  std::string message;
};

struct CompileResult {
  bool usable = false;       // no error and memory enough: the run can start
  bool memoryShort = false;  // the arena ran out ("For lidt lager.")
  // The error lists themselves, in the run's arena until its next
  // compilation; not to be read when memory was short.
  lang::CompileErrors lists;
  std::vector<Diagnostic> diagnostics;  // VÆRDIER's first
};

// Compiles the pair into the run, which then waits at step 0 for Start.
CompileResult CompileModel(ModelRun& run, std::string_view valuesText, std::string_view modelText);

// --- the constants of the value set ---------------------------------------------

// A VÆRDIER statement that gives a variable one number (NAME := 5, or -5),
// outside any block: what a caller may read and set between runs.
struct Constant {
  std::string name;
  platform::Real6 value;
};
std::vector<Constant> Constants(const ModelRun& run);
std::optional<platform::Real6> ReadConstant(const ModelRun& run, std::string_view name);
// Gives the constant another number for the runs started from now on (the
// history of the last run is forgotten); false when the name is no
// constant of the value set.
bool SetConstant(ModelRun& run, std::string_view name, platform::Real6 value);

// --- overrides --------------------------------------------------------------------

// Every integration of the run takes this method (MethodEuler, MethodRk2,
// MethodRk4), whatever its keyword or INTEGRATE := says; nullopt gives the
// text its say again. Takes effect at the next step.
void OverrideMethod(ModelRun& run, std::optional<std::uint8_t> methodBits);
// The step length of every integration of MODEL, as SetConstant of its
// variable (DT for T); false when one of them is no constant of the value
// set, and then nothing changed.
bool OverrideStepLength(ModelRun& run, platform::Real6 value);

// --- running ------------------------------------------------------------------------

// Step 1: VÆRDIER (or its replay).
void Start(ModelRun& run);
// The next step; a stopped run stays stopped.
void Advance(ModelRun& run);
// From the start until the run stops or has made steps steps; row sees each
// step made, in order, step 1 first.
using RowReader = std::function<void(const StepState& state, std::int32_t step)>;
void RunToEnd(ModelRun& run, std::int32_t steps, const RowReader& row = {});
// Fires event Hk (1..9) at the current step, or takes the last one back (0).
void FireEvent(ModelRun& run, int k);

// --- reading ----------------------------------------------------------------------

// The name's number in the run's names, 0 when there is none.
std::uint8_t FindVariable(const ModelRun& run, std::string_view name);
// The variable's value in the current step; nullopt when the name is none
// or holds no value in this step.
std::optional<platform::Real6> ReadValue(const ModelRun& run, std::string_view name);
// The steps the run keeps (at most the first 190), step 1 first.
std::span<const StepState> StoredRows(const ModelRun& run);

enum class RunPhase : std::uint8_t {
  NotCompiled,     // no usable compilation
  Ready,           // compiled, not started
  Running,
  EndedByModel,    // a range left, STOP, or the sweep loop done
  EndedBySteps,    // RunToEnd made the steps it was asked for
  StoppedByError,  // a run-time code
};
struct RunStatus {
  RunPhase phase = RunPhase::NotCompiled;
  std::int32_t step = 0;
  std::uint8_t code = 0;  // RunTimeCode, when stopped by an error
  std::string message;    // its text, when stopped by an error
};
RunStatus Status(const ModelRun& run);

}  // namespace vimra::engine
