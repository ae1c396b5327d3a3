/*
 * Clears or inverts boxes of pixels sixteen at a time. All three public routines end in ChangeBox,
 * which orders the corners, clips them if the viewport asks for it, moves them to screen
 * coordinates and rewrites each word the box touches. Clearing and inverting differ only in how
 * the new word is computed.
 */
#include "screen/rc_video.h"

#include <algorithm>
#include <cstdint>

#include "graphics/bgi/graphics.h"

namespace vimra::screen {

namespace bgi = platform::bgi;

namespace {

enum class Change { Clear, Invert };

void ChangeBox(int x1, int y1, int x2, int y2, Change change) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  bgi::ViewPortType viewport;
  bgi::GetViewSettings(viewport);
  if (viewport.clip) {
    x2 = std::min(x2, viewport.x2 - viewport.x1);
    y2 = std::min(y2, viewport.y2 - viewport.y1);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    if (x2 < x1 || y2 < y1) return;
  }
  const int ax1 = viewport.x1 + x1;
  const int ax2 = viewport.x1 + x2;
  const int ay1 = viewport.y1 + y1;
  const int ay2 = viewport.y1 + y2;
  if (ax2 < 0 || ay2 < 0) return;
  const int firstStrip = std::max(ax1, 0) / 16;
  const int lastStrip = ax2 / 16;
  for (int strip = firstStrip; strip <= lastStrip; ++strip) {
    // The bits of the strip outside the box keep their value.
    std::uint32_t keep = 0;
    // The leftmost pixel is the word's highest bit. A box from pixel 19 to 36 starts in strip 1
    // and keeps 0xE000 there, the three pixels left of it; it ends in strip 2 and keeps 0x07FF,
    // the eleven pixels right of it. A box within one strip collects both masks.
    if (strip == firstStrip && ax1 >= 0) keep |= (0xFFFFu << (16 - ax1 % 16)) & 0xFFFFu;
    if (strip == lastStrip) keep |= 0x7FFFu >> (ax2 % 16);
    for (int row = std::max(ay1, 0); row <= ay2; ++row) {
      const std::uint16_t word = bgi::GetVideoWord(strip, row);
      const std::uint16_t changed = change == Change::Clear ? static_cast<std::uint16_t>(word & keep)
                                                            : static_cast<std::uint16_t>(word ^ (~keep & 0xFFFFu));
      bgi::PutVideoWord(strip, row, changed);
    }
  }
}

}  // namespace

void FillBoxFast(int x1, int y1, int x2, int y2) { ChangeBox(x1, y1, x2, y2, Change::Clear); }

void InvertBoxFast(int x1, int y1, int x2, int y2) { ChangeBox(x1, y1, x2, y2, Change::Invert); }

void ClearViewportFast() {
  bgi::ViewPortType viewport;
  bgi::GetViewSettings(viewport);
  FillBoxFast(0, 0, viewport.x2 - viewport.x1, viewport.y2 - viewport.y1);
}

}  // namespace vimra::screen
