// The operand stack every run of a step shares: 100 slots of 6-byte reals,
// the run's own (ModelRun::stack).
#pragma once

#include <cstdint>

#include "engine/faults.h"
#include "engine/run_state.h"
#include "platform/real6.h"

namespace vimra::engine {

// Every node of a running model pushes or pops, so both are inline.

// On a full stack nothing is pushed and the run stops with OperandStackFull.
[[gnu::always_inline]] inline void Push(ModelRun& run, platform::Real6 value) {
  OperandStackRecord& stack = run.stack;
  if (stack.depth >= StackSize) {
    *run.errorWord = OperandStackFull;
    return;
  }
  stack.slots[static_cast<std::size_t>(++stack.depth)] = value;
}

// On an empty stack 1.0, and nothing changes: computing goes on harmlessly
// after an error has emptied the stack.
[[gnu::always_inline]] inline platform::Real6 Pop(ModelRun& run) {
  OperandStackRecord& stack = run.stack;
  if (stack.depth <= 0) return platform::Real6::FromInt(1);
  return stack.slots[static_cast<std::size_t>(stack.depth--)];
}
void SetStackDepth(OperandStackRecord& stack, int depth);
// Direct access to slot n (function parameters); a slot outside the stack
// reads as 0 and is not written.
platform::Real6 ReadSlot(const OperandStackRecord& stack, int n);
void WriteSlot(OperandStackRecord& stack, int n, platform::Real6 value);

}  // namespace vimra::engine
