// What the graphics start-up decides before the screen opens: the text cell,
// the RC drivers and the layout margins.
#pragma once

#include <cstdint>

namespace vimra::settings {

extern int CellWidth;   // 8 on a PC, 7 on an RC machine
extern int CellHeight;  // 9 on a PC, 10 on an RC machine
extern std::uint8_t RcFlag;
extern int LayoutTopMargin;
extern int LayoutBottomMargin1;
extern int LayoutBottomMargin2;

// The graphics part of LoadSettings that runs before the defaults and the
// file: buffer size, cell size, the two linked-in RC drivers.
void PrepareGraphicsDrivers();

// 10, 10, 15 for VGA in its high-resolution mode, else 0, 0, 0.
void ComputeLayoutMargins();

// The detection routines of the two RC drivers.
int DetectRc50Hz();
int DetectRc60Hz();

}  // namespace vimra::settings
