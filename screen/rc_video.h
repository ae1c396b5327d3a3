// The RC machine's fill, clear and invert routines: they write whole words
// of the one-bit video memory instead of going through the graphics driver.
#pragma once

namespace vimra::screen {

// Boxes in the coordinates of the current viewport (corners in any order).
void FillBoxFast(int x1, int y1, int x2, int y2);    // to black
void InvertBoxFast(int x1, int y1, int x2, int y2);  // black <-> white
void ClearViewportFast();

}  // namespace vimra::screen
