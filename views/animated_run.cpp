/*
 * Steps a model, draws its state over the whole screen and copies chosen screens into a GIF.
 * Frames are captured from the screen itself, so drawing has to come before keeping. A stopped run
 * or a frame fault ends the loop, while a GIF error ends only the writing.
 */
#include "views/animated_run.h"

#include <algorithm>

#include "engine/step_driver.h"
#include "graphics/bgi/graphics.h"
#include "graphics/gif.h"

namespace vimra::views {

namespace bgi = platform::bgi;

int FrameDelay(long every, long pace) {
  if (pace <= 0) return 2;
  // Rounds to nearest: 3 steps at pace 18 give (300 + 9) / 18 = 17; 1 step at pace 100 gives 1,
  // raised to 2.
  return static_cast<int>(std::clamp((std::min(every, 1L << 30) * 100 + pace / 2) / pace, 2L, 65535L));
}

AnimatedRunResult RunAnimated(engine::ModelRun& run, const lang::AnimationText& animation, const AnimatedRun& request,
                              std::uint16_t& status, const std::string& gifPath) {
  AnimatedRunResult result;
  const FrameBox box{0, 0, bgi::GetMaxX(), bgi::GetMaxY()};
  AnimationTrails trails;
  engine::Frame frame;
  auto draw = [&] {
    result.fault = engine::EvaluateFrame(run, animation, frame);
    if (!result.fault) DrawFrame(frame, trails, box, request.style);
    if (request.afterFrame) request.afterFrame();
    return !result.fault;
  };
  platform::GifWriter gif;
  // An empty path counts as failed from the start, so keepFrame never opens a file.
  bool gifFailed = gifPath.empty();
  auto keepFrame = [&] {
    if (gifFailed) return;
    gifFailed = gif.file ? !platform::AddGifFrame(gif, bgi::Screen(), request.delay)
                         : !(platform::StartGif(gif, gifPath, bgi::Screen()) &&
                             platform::AddGifFrame(gif, bgi::Screen(), request.delay));
    if (!gifFailed) ++result.frames;
  };
  const engine::StepState& state = run.current;
  engine::Step(run, true, status);
  if (state.RunState() != engine::Stopped && draw()) {
    result.drawn = true;
    keepFrame();
    for (long further = 1; further <= request.steps; ++further) {
      if (request.beforeStep) request.beforeStep(further);
      engine::Step(run, false, status);
      if (state.RunState() == engine::Stopped || !draw()) break;
      // With steps 10 and every 4, the start and steps 4, 8 and 10 are kept.
      if (further % request.every == 0 || further == request.steps) keepFrame();
    }
  }
  // A drawn first frame has been through keepFrame, so without a failure the file is open.
  if (result.drawn && !gifFailed) result.written = platform::FinishGif(gif);
  else if (gif.file) platform::AbandonGif(gif);
  return result;
}

}  // namespace vimra::views
