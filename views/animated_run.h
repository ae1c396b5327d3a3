// A whole run with its animation, as the frames of an animated GIF: the run
// started afresh, its frame drawn on the whole screen after every step, and
// kept in the file at step 1, at every K-th step after it and at the last
// one, each shown as long as its steps take at the pace of a watched run.
// vimra-run's --gif and GRAF's Ctrl-G both make their GIFs here.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/frame_values.h"
#include "engine/run_state.h"
#include "lang/animation_text.h"
#include "views/animation_frame.h"

namespace vimra::views {

struct AnimatedRun {
  long steps = 100;  // model steps after VÆRDIER, unless the run stops first
  long every = 1;    // a frame in the file every so many steps
  int delay = 2;     // hundredths of a second each frame is shown
  FrameStyle style;
  // Before model step n (from 1), such as vimra-run's events.
  std::function<void(long n)> beforeStep;
  // After each frame drawn, such as a look at the keyboard, which lets the
  // display and a browser's page have their turn.
  std::function<void()> afterFrame;
};

struct AnimatedRunResult {
  bool drawn = false;  // the first frame was drawn: there is a picture
  long frames = 0;     // frames in the GIF
  bool written = false;  // the GIF is in its place
  std::optional<engine::FrameFault> fault;  // the frame that could not be drawn
};

// The delay of a frame that stands for every steps at the pace (steps a
// second); unpaced (0 or less), the shortest delay browsers keep.
int FrameDelay(long every, long pace);

// Runs the model from VÆRDIER on with status as its error word; the last
// frame drawn stays on the screen. gifPath (a host path) empty: the frames
// are drawn, no file written. The GIF has the frames up to the end of the
// run, a fault of the model's or of a frame ending it early; it is written
// only when the first frame was drawn, and under a new name renamed onto
// the file, so a failure leaves the old file as it was.
AnimatedRunResult RunAnimated(engine::ModelRun& run, const lang::AnimationText& animation, const AnimatedRun& request,
                              std::uint16_t& status, const std::string& gifPath);

}  // namespace vimra::views
