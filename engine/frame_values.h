// The values of one animation frame: every argument of the animation text's
// objects evaluated against a run's current step, with the checking
// evaluator, so that a division by zero or a value beyond the reals' range
// is a fault with its message rather than a picture.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/run_state.h"
#include "lang/animation_text.h"
#include "platform/real6.h"

namespace vimra::engine {

struct FrameObject {
  lang::AnimationShape shape = lang::AnimationShape::Point;
  std::array<platform::Real6, 4> values{};
  int valueCount = 0;
  std::string label;
  int colour = lang::NoColour;
};

struct Frame {
  std::vector<FrameObject> objects;
};

struct FrameFault {
  std::uint16_t line = 0;  // the object's line in the animation text
  std::uint8_t code = 0;   // the run-time code
  std::string message;     // its text, as a run's fault reads
};

// The chain's value at the run's current values. The run is left as it was:
// its step, its state and its stack. nullopt with the code on a fault.
std::optional<platform::Real6> EvaluateExpression(ModelRun& run, const lang::StatementNode* chain,
                                                  std::uint8_t& code);

// The frame of the run's current step; a fault in any argument leaves the
// frame incomplete and names the object's line.
std::optional<FrameFault> EvaluateFrame(ModelRun& run, const lang::AnimationText& animation, Frame& frame);

}  // namespace vimra::engine
