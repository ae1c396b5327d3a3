// The step driver: a run as a sequence of steps, the 190-step history, the
// passes of the sweep loop, ranges, events and the table file.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/interpreter.h"
#include "lang/names.h"
#include "lang/statements.h"
#include "platform/real6.h"

namespace vimra::engine {

enum RunStateValue : std::uint8_t {
  Running = 0,
  CurveBreak = 1,
  Stopped = 2,
};

inline constexpr std::uint8_t RunStateBits = 0x03;
inline constexpr std::uint8_t ClearScreenRequest = 0x04;
inline constexpr std::uint8_t IntegrationMethodBits = 0x30;

// One step's values: the flags, value slot i for variable i, and whether
// slot i holds a value in this step.
struct StepState {
  std::uint8_t flags = 0;
  std::array<platform::Real6, lang::MaxNames + 1> values;
  std::array<std::uint8_t, lang::MaxNames + 1> present{};

  std::uint8_t RunState() const { return flags & RunStateBits; }
  void SetRunState(std::uint8_t state) { flags = static_cast<std::uint8_t>((flags & ~RunStateBits) | state); }
  std::uint8_t Method() const { return flags & IntegrationMethodBits; }
};

extern StepState CurrentState;

inline constexpr int HistoryLimit = 190;

extern std::int32_t StepNumber;
extern std::int32_t StoredSteps;
extern std::int32_t WrittenSteps;
extern std::uint8_t EventState;  // 0 none since the start, 2 just ran, 1 after one

// Starts a run (start) or produces the next step; err is the caller's word.
void Step(bool start, ErrorCode& err);
// Fires event k (1..9) at the current step, or goes back to before the last
// event (0).
void ActivateEvent(int k, ErrorCode& err);
void SaveViewPosition();
void RestoreViewPosition();

// The one way in for a model: resets what a compilation makes stale
// (history, stack, flat code, flags from the settings) and compiles both
// texts into lang::Roots.
lang::CompileErrors Compile(std::string_view valuesText, std::string_view modelText);

// Used by the interpreter's STOP.
void NextPass();

}  // namespace vimra::engine
