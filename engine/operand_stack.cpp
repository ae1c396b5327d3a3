/*
 * Keeps the stack's depth and the checked access to its slots; depth is also the number of the top
 * slot, so slot 0 stays unused.
 */
#include "engine/operand_stack.h"

#include "engine/faults.h"
#include "engine/interpreter.h"

namespace vimra::engine {

OperandStackRecord OperandStack;

void StackOverflowed() { ReportRunTimeError(OperandStackFull); }

int StackDepth() { return OperandStack.depth; }

// The clamp keeps the top inside the slots: -1 becomes 0, 101 becomes 100.
void SetStackDepth(int depth) { OperandStack.depth = depth < 0 ? 0 : depth > StackSize ? StackSize : depth; }

void ResetStack() { OperandStack.depth = 0; }

platform::Real6 ReadSlot(int n) {
  if (n < 1 || n > StackSize) return platform::Real6();
  return OperandStack.slots[static_cast<std::size_t>(n)];
}

void WriteSlot(int n, platform::Real6 value) {
  if (n >= 1 && n <= StackSize) OperandStack.slots[static_cast<std::size_t>(n)] = value;
}

}  // namespace vimra::engine
