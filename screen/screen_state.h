// The screen's state in one session: the text cell, the windows and what
// their pop-ups saved, the graph ranges, the key half handed out, the line
// field's scroll and indicator colour, and the pace of a watched run. The
// workbench's session owns one and hands it down here; a program without a
// session (vimra-run, the screen's own tests) draws on a record of its own.
#pragma once

#include <array>
#include <cstdint>

#include "screen/axes.h"
#include "screen/pace.h"
#include "screen/windows.h"

namespace vimra::screen {

struct ScreenRecord {
  // The text cell: 8 x 9 pixels on a PC, 7 x 10 on an RC machine.
  int cellWidth = 8;
  int cellHeight = 9;
  // Table entries 1..5 (0 unused); the current window is a working copy.
  std::array<WindowRecord, WindowCount + 1> windowTable{};
  WindowRecord currentWindow;
  int currentWindowNo = 1;
  // The axes margin a graph window gets (set when the screen opens).
  int axesMarginWidth = 6 * 8 + 2;
  int axesMarginHeight = 9 + 4;
  std::array<PopupSave, WindowCount + 1> popupSaves{};
  // Ranges 1..5, one per window (slot 0 unused), and the current copy; 0
  // until a range is selected: the first selection saves into slot 0.
  std::array<GraphRange, 6> graphRanges{};
  GraphRange currentRange{};
  int currentRangeNo = 0;
  // The scan code of an extended key whose 0 has been handed out, 0 for none.
  std::uint8_t pendingScanCode = 0;
  // The first shown character of a line field (from 1), kept between calls.
  int scrollPosition = 1;
  int modeIndicatorColour = 15;
  PaceRecord pace;
};

ScreenRecord& Screen();
// From now on the screen draws with this record's state.
void UseScreen(ScreenRecord& record);

}  // namespace vimra::screen
