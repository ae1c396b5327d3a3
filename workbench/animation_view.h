// The model's animation beside its graph in GRAF: Ctrl-A shows it in the
// other window and hides it again, F12 lets it fill the screen above the
// strip. Its frames follow the run the graph draws, at the graph's pace,
// on a schedule that keeps an unpaced drawing within three quarters of its
// rate: at a pace up to AnimationFrameRate every step, at a faster one a frame
// every pace / AnimationFrameRate steps, unpaced every FrameEverySteps steps
// (a frame costs some 340 drawn steps), and always where the drawing pauses.
//
// Everything here waits for a model with an animation text: without one,
// no key, strip, help line or picture of the section changes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/frame_values.h"
#include "lang/animation_text.h"
#include "views/animation_frame.h"
#include "screen/messages.h"

namespace vimra::workbench {

inline constexpr std::int32_t AnimationFrameRate = 50;  // frames a second
inline constexpr std::int32_t FrameEverySteps = 2000;

struct AnimationViewRecord {
  bool shown = false;   // Ctrl-A: beside the graph, across visits of GRAF
  bool zoomed = false;  // F12: over both windows, for this visit only
  // The text compiled against the model as it is compiled now; a new
  // compilation of the model makes its chains stale.
  bool compiled = false;
  std::string compiledFrom;  // the text as it was compiled
  lang::AnimationText text;
  views::FrameBox box;  // where the frames go, inside the window's frame
  views::AnimationTrails trails;
  engine::Frame frame;
  bool haveFrame = false;   // frame holds a complete frame to draw again
  bool following = false;   // the frames follow a run the graph draws
  std::int32_t stepsSinceFrame = 0;
  // A frame's fault that stopped the run, shown where the drawing stops.
  std::optional<screen::MessageText> fault;
};

// The model was compiled again.
void ForgetCompiledAnimation();

// A key of GRAF's own key loop: Ctrl-A, and F12 with the animation shown;
// true when it was taken here. Any other key first gives the graph the
// screen back from F12.
bool AnimationKey(std::uint8_t character, std::uint8_t scan);
// The same keys during a drawing, which goes on.
bool AnimationDrawingKey(std::uint8_t character, std::uint8_t scan);

// Entering GRAF: the animation window as it was left.
void ShowAnimationWindow();
// Leaving GRAF: the screen back from F12 before the picture is kept.
void LeaveAnimation();

// The run has just started and drawn its first step; its frame. A fault in
// the frame stops the run, with its message.
void StartAnimation();
// A step was drawn: its frame when one is due.
void AnimationStep();
// The drawing pauses (SPACE, an event chosen, the end of the run): the
// frame of the step it stands at.
void CatchUpAnimation();
// While the animation fills the screen the graph keeps its points but does
// not draw them.
bool GraphHidden();

// The help lines of the animation from line on, when the model has an
// animation text; the number of the next free line.
int AddAnimationHelp(int line);
// The strip's hint at the key, when the model has an animation text.
void ShowAnimationKeyHint();

}  // namespace vimra::workbench
