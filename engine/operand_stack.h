// The operand stack every run of a step shares: 100 slots of 6-byte reals.
#pragma once

#include <array>
#include <cstdint>

#include "platform/real6.h"

namespace vimra::engine {

inline constexpr int StackSize = 100;

struct OperandStackRecord {
  std::array<platform::Real6, StackSize + 1> slots;  // 1..100
  int depth = 0;
};
extern OperandStackRecord OperandStack;

// Every node of a running model pushes or pops, so both are inline.
void StackOverflowed();

// On a full stack nothing is pushed and the run stops with OperandStackFull.
[[gnu::always_inline]] inline void Push(platform::Real6 value) {
  if (OperandStack.depth >= StackSize) {
    StackOverflowed();
    return;
  }
  OperandStack.slots[static_cast<std::size_t>(++OperandStack.depth)] = value;
}

// On an empty stack 1.0, and nothing changes: computing goes on harmlessly
// after an error has emptied the stack.
[[gnu::always_inline]] inline platform::Real6 Pop() {
  if (OperandStack.depth <= 0) return platform::Real6::FromInt(1);
  return OperandStack.slots[static_cast<std::size_t>(OperandStack.depth--)];
}
int StackDepth();
void SetStackDepth(int depth);
void ResetStack();
// Direct access to slot n (function parameters); a slot outside the stack
// reads as 0 and is not written.
platform::Real6 ReadSlot(int n);
void WriteSlot(int n, platform::Real6 value);

}  // namespace vimra::engine
