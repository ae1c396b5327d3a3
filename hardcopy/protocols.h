// What the printer protocols share: the screen as ink and paper, and the
// way to the printer.
#pragma once

#include <cstdint>
#include <string_view>

namespace vimra::hardcopy {

struct PrintedScreen {
  int maxX = 0;
  int maxY = 0;
  int aspect = 0;
  int width = 0;
  const std::uint8_t* pixels = nullptr;
  int background = 0;

  bool Ink(int x, int y) const { return pixels[y * width + x] != background; }
};

void Send(std::uint8_t byte);
void Send(std::string_view bytes);

// Kinds 1-9: the dot-matrix printers, a pass of 7 or 8 dots at a time.
void PrintBands(int kind, const PrintedScreen& screen);
// Kind 10.
void PrintPostScript(const PrintedScreen& screen);
// Kind 11.
void PrintLaserJet(const PrintedScreen& screen);

}  // namespace vimra::hardcopy
