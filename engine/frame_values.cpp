/*
 * Turns an animation text's objects into drawable values by running each argument's chain through
 * the interpreter on the live run, then putting back the step, stack depth, error word, option and
 * fault code it borrowed.
 */
#include "engine/frame_values.h"

#include "engine/faults.h"
#include "engine/interpreter.h"

namespace vimra::engine {

std::optional<platform::Real6> EvaluateExpression(ModelRun& run, const lang::StatementNode* chain,
                                                  std::uint8_t& code) {
  code = 0;
  // An absent chain counts as zero, not as a fault.
  if (!chain) return platform::Real6();
  // The evaluator works on the run's own records: what it changes of them
  // goes back, so that drawing a frame never changes the run it shows (a
  // function the frame calls may assign the model's variables).
  const StepState step = run.current;
  const int depth = run.stack.depth;
  ErrorCode* const word = run.errorWord;
  const bool checking = run.model.options.extendedChecking;
  const std::uint8_t faults = FaultCode;
  ErrorCode err = 0;
  run.errorWord = &err;
  run.nodesLeft = run.nodeBudget;
  run.model.options.extendedChecking = true;
  // Cleared and later restored, since the plain evaluator stops on any fault code left set.
  FaultCode = platform::NoFault;
  RunList(run, const_cast<lang::StatementNode*>(chain), depth);
  std::optional<platform::Real6> value;
  // The chain must leave exactly one value: from depth 3 it ends at 4, with the result in slot 4.
  if (err == 0 && run.stack.depth == depth + 1) value = run.stack.slots[static_cast<std::size_t>(run.stack.depth)];
  else code = static_cast<std::uint8_t>(err >= 256 ? err >> 8 : err == 0 ? ErrorCode{IllegalOpcode} : err);
  FaultCode = faults;
  run.model.options.extendedChecking = checking;
  run.errorWord = word;
  // A fault empties the stack, so the depth must be put back.
  run.stack.depth = depth;
  run.current = step;
  return value;
}

std::optional<FrameFault> EvaluateFrame(ModelRun& run, const lang::AnimationText& animation, Frame& frame) {
  frame.objects.clear();
  for (const lang::AnimationObject& object : animation.objects) {
    FrameObject& shown = frame.objects.emplace_back();
    shown.shape = object.shape;
    shown.label = object.label;
    shown.colour = object.colour;
    shown.valueCount = object.argumentCount;
    for (int k = 0; k < object.argumentCount; ++k) {
      std::uint8_t code = 0;
      const std::optional<platform::Real6> value =
          EvaluateExpression(run, object.arguments[static_cast<std::size_t>(k)], code);
      if (!value) {
        const RunTimeText text = RunTimeMessage(code);
        // The message loses its first character; the test keeps substr from throwing on empty
        // text.
        return FrameFault{object.line, code, text.first.substr(text.first.empty() ? 0 : 1) + text.second};
      }
      shown.values[static_cast<std::size_t>(k)] = *value;
    }
  }
  return std::nullopt;
}

}  // namespace vimra::engine
