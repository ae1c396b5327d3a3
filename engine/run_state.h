// The state of one model run, in one record that every routine of the
// engine is handed: the compiled model (arena, names, tables, roots), the
// current step and its history, the operand stack, the error word, the
// budget and the flat code. Nothing of a run lives anywhere else, so two
// runs in one program are independent.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/flat_code.h"
#include "lang/compiled_model.h"
#include "lang/integration_method.h"
#include "platform/real6.h"

namespace vimra::engine {

using ErrorCode = std::uint16_t;

enum RunStateValue : std::uint8_t {
  Running = 0,
  CurveBreak = 1,
  Stopped = 2,
};

inline constexpr std::uint8_t RunStateBits = 0x03;
inline constexpr std::uint8_t ClearScreenRequest = 0x04;

// One step's values: the flags, value slot i for variable i, and whether
// slot i holds a value in this step.
struct StepState {
  std::uint8_t flags = 0;
  std::array<platform::Real6, lang::MaxNames + 1> values;
  std::array<std::uint8_t, lang::MaxNames + 1> present{};

  std::uint8_t RunState() const { return flags & RunStateBits; }
  void SetRunState(std::uint8_t state) { flags = static_cast<std::uint8_t>((flags & ~RunStateBits) | state); }
  std::uint8_t Method() const { return flags & lang::MethodFlagBits; }
};

inline constexpr int HistoryLimit = 190;
inline constexpr int StackSize = 100;

// Every loop turn and call a step makes counts against a budget, so that a
// model caught in an endless loop inside one step ends its run instead of
// hanging the program.
inline constexpr std::int64_t DefaultNodeBudget = 20'000'000;

struct OperandStackRecord {
  std::array<platform::Real6, StackSize + 1> slots;  // 1..100
  int depth = 0;
};

struct SavedPosition {
  std::int32_t stepNumber = 0;
  StepState state;
};

struct ModelRun {
  ModelRun() = default;
  ModelRun(const ModelRun&) = delete;
  ModelRun& operator=(const ModelRun&) = delete;

  lang::CompiledModel model;

  // The steps.
  StepState current;
  std::int32_t stepNumber = 0;
  std::int32_t storedSteps = 0;
  std::int32_t writtenSteps = 0;
  std::uint8_t eventState = 0;  // 0 none since the start, 2 just ran, 1 after one
  std::array<StepState, HistoryLimit + 1> history;  // 1..190
  SavedPosition eventSave;
  SavedPosition viewSave;
  // The names that are tables, found once at the start of a run: the
  // compiled model does not change its tables while it runs.
  std::array<std::uint8_t, lang::MaxNames + 1> tableNames{};
  int tableCount = 0;

  // The interpreter.
  OperandStackRecord stack;
  // The error word of the step being computed: the caller's ErrorCode while
  // a step runs. A failing operation stores its run-time code there; the
  // run then stops after the node and the word holds code x 256.
  ErrorCode* errorWord = &noCaller;
  ErrorCode noCaller = 0;
  // Function calls and event calls nest runs of chains.
  int runDepth = 0;
  std::int64_t nodeBudget = DefaultNodeBudget;  // refilled at every step
  std::int64_t nodesLeft = DefaultNodeBudget;
  // The arithmetic's fault word (platform::RealFaultCode) while another run
  // computes.
  std::uint8_t faultCode = platform::NoFault;

  // MODEL's flat code, made at the first step and again when the evaluator
  // or the method changes. Off, every step is interpreted: the two side by
  // side in tests and benchmarks.
  FlatProgram flat;
  bool flatTried = false;
  bool flatUsable = false;
  bool flatCodeAllowed = true;

  // The run interface's (engine/model_run.h): a method every integration
  // takes whatever the text says, the last compilation's outcome, and the
  // word its steps report in.
  std::optional<std::uint8_t> methodOverride;  // as the flags hold it (lang::MethodFlagBits)
  bool usable = false;
  ErrorCode status = 0;
  bool endedBySteps = false;
};

}  // namespace vimra::engine
