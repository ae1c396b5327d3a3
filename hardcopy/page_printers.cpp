// The page printers: PostScript and the LaserJet II in raster mode. Both
// print the screen sideways, one screen column per row of the page, the
// screen's right edge first.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hardcopy/protocols.h"

namespace vimra::hardcopy {

void PrintPostScript(const PrintedScreen& screen) {
  const std::string w = std::to_string(screen.maxX + 1);
  const std::string h = std::to_string(screen.maxY + 1);
  // An image h samples wide and w rows high in a 6 x 9 inch box, its data
  // one hexadecimal string inside the procedure.
  Send("%!\r\n20 20 translate\r\n432 648 scale\r\n");
  Send(h + " " + w + " 1 [" + h + " 0 0 -" + w + " 0 " + w + "] {<");
  // PostScript begins every image row on a byte of its own, so a row ends
  // on an even number of digits; the padding is white like the rest of the
  // last digit. Without it a screen of 250 or 348 rows would come out
  // sheared, half a byte further with every row.
  int digits = screen.maxY / 4 + 1;
  digits += digits % 2;
  constexpr std::string_view Hex = "0123456789ABCDEF";
  for (int x = screen.maxX; x >= 0; --x) {
    for (int digit = 0; digit < digits; ++digit) {
      int samples = 0;
      for (int bit = 0; bit < 4; ++bit) {
        const int y = 4 * digit + bit;
        const bool white = y > screen.maxY || !screen.Ink(x, y);
        if (white) samples |= 8 >> bit;
      }
      Send(static_cast<std::uint8_t>(Hex[static_cast<std::size_t>(samples)]));
    }
    Send(static_cast<std::uint8_t>(' '));
  }
  Send(">} image\r\nshowpage\r\n\x04");
}

void PrintLaserJet(const PrintedScreen& screen) {
  // 75 dots per inch; screens of few rows get their dots widened (and at
  // the finer resolution each row sent twice) to fill the page.
  std::string_view resolution = "75";
  int rowRepeat = 1;
  int magnification = 1;
  if (screen.aspect == 9) {
    resolution = "150";
    rowRepeat = 2;
    magnification = 3;
  } else if (screen.aspect == 13) {
    magnification = 2;
  }
  Send("\x1b" "E" "\x1b" "*p10x10Y" "\x1b" "*t");
  Send(resolution);
  Send("R" "\x1b" "*r1A");
  const int bytes = ((screen.maxY + 1) * magnification - 1) / 8 + 1;
  const std::string rowCommand = "\x1b" "*b" + std::to_string(bytes) + "W";
  std::vector<std::uint8_t> row(static_cast<std::size_t>(bytes));
  for (int x = screen.maxX; x >= 0; --x) {
    std::fill(row.begin(), row.end(), std::uint8_t{0});
    for (int y = 0; y <= screen.maxY; ++y) {
      if (!screen.Ink(x, y)) continue;
      for (int dot = y * magnification; dot < (y + 1) * magnification; ++dot)
        row[static_cast<std::size_t>(dot / 8)] |= static_cast<std::uint8_t>(0x80 >> (dot % 8));
    }
    for (int i = 0; i < rowRepeat; ++i) {
      Send(rowCommand);
      for (const std::uint8_t b : row) Send(b);
    }
  }
  Send("\x1b" "*rB" "\x1b" "E");
}

}  // namespace vimra::hardcopy
