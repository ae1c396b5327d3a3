/*
 * Keeps depth and slot access inside the 100 slots: a depth of -3 becomes 0 and 120 becomes 100,
 * and slot 0 counts as outside.
 */
#include "engine/operand_stack.h"

namespace vimra::engine {

void SetStackDepth(OperandStackRecord& stack, int depth) {
  stack.depth = depth < 0 ? 0 : depth > StackSize ? StackSize : depth;
}

platform::Real6 ReadSlot(const OperandStackRecord& stack, int n) {
  if (n < 1 || n > StackSize) return platform::Real6();
  return stack.slots[static_cast<std::size_t>(n)];
}

void WriteSlot(OperandStackRecord& stack, int n, platform::Real6 value) {
  if (n >= 1 && n <= StackSize) stack.slots[static_cast<std::size_t>(n)] = value;
}

}  // namespace vimra::engine
