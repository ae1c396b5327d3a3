// Drawing an animation frame with the graphics library: the world of the
// frame's VINDUE fitted into a box of the screen with its aspect ratio kept
// (a circle stays round on the screen's pixels), everything clipped to the
// box, so that nothing lands on the strip or another window.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/frame_values.h"

namespace vimra::views {

// The box on the screen, in screen pixels, both corners included.
struct FrameBox {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// What a frame keeps over a run: the points of each SPOR, in the order of
// the text's SPOR objects, the oldest dropped beyond TrailLimit points.
inline constexpr std::size_t TrailLimit = 20000;
struct AnimationTrails {
  std::vector<std::vector<std::pair<double, double>>> points;
};
// A new run starts its trails empty.
inline void ForgetTrails(AnimationTrails& trails) { trails.points.clear(); }

// How a frame looks: its colours, TEKST's decimal sign, and whether the
// text's named colours are darkened for white paper as the light theme's are.
struct FrameStyle {
  int foreground = 15;
  int background = 0;
  char decimalSign = ',';
  bool darkOnWhite = false;
};
// The style of the settings in force.
FrameStyle SettingsFrameStyle();

// Clears the box to the background and draws the frame into it; SPOR's
// point of this frame joins its trail first. The graphics library's drawing
// state is as it was afterwards.
void DrawFrame(const engine::Frame& frame, AnimationTrails& trails, const FrameBox& box, const FrameStyle& style);

}  // namespace vimra::views
