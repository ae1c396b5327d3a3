// The dot-matrix printers: the screen in passes of 8 dot lines (7 for kind
// 8), one byte per dot column. Upright printers take bands of screen rows
// from the top; sideways printers take bands of screen columns from the
// right, so that the page shows the screen turned a quarter turn.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hardcopy/protocols.h"

namespace vimra::hardcopy {

namespace {

using PinTable = std::array<std::uint8_t, 8>;
// Entry i is the bit of the band's i-th dot line, by the printer's pin order.
constexpr PinTable TopPinHigh{128, 64, 32, 16, 8, 4, 2, 1};
constexpr PinTable TopPinLow{1, 2, 4, 8, 16, 32, 64, 128};

enum class Family {
  BitImage,  // ESC-sequence bit image with a byte count per pass (kinds 1-4)
  EscS,      // the ESC S graphics command (kinds 5-6)
  Framed,    // graphics framed by ETX (kinds 7-9)
};

// The screen shapes the printers' tables are made for, by aspect value.
constexpr std::array<int, 6> ListedAspects{5, 6, 7, 8, 9, 13};

struct BandPrinter {
  Family family;
  bool sideways;
  const PinTable* pins;
  // By listed aspect: the bit-image command of every pass (kinds 1-4), or
  // the density command that ends the start of the page.
  std::array<std::string_view, 6> command;
  // How often each dot column is sent, stretching the print sideways.
  std::array<int, 6> repeat;
};

constexpr std::string_view FramedDensityWide = "\x1b" "P\x1c";
constexpr std::string_view FramedDensityNarrow = "\x1b" "P\x1e";
constexpr std::string_view FramedDensityFine = "\x1b" "R\x1c";
constexpr BandPrinter FramedPrinter{Family::Framed, false, &TopPinLow,
                                    {FramedDensityWide, FramedDensityWide, FramedDensityNarrow, FramedDensityNarrow,
                                     FramedDensityFine, FramedDensityWide},
                                    {1, 1, 1, 1, 3, 2}};

// Kinds 1-9; the columns follow ListedAspects.
constexpr std::array<BandPrinter, 9> BandPrinters{{
    {Family::BitImage, false, &TopPinHigh,
     {"\x1b" "*4", "\x1b" "*4", "\x1b" "*6", "\x1b" "*6", "\x1b" "*1", "\x1b" "*1"}, {1, 1, 1, 1, 1, 1}},
    {Family::BitImage, true, &TopPinLow,
     {"\x1b" "*4", "\x1b" "*0", "\x1b" "*0", "\x1b" "*0", "\x1b" "*3", "\x1b" "*3"}, {1, 1, 1, 1, 5, 7}},
    {Family::BitImage, false, &TopPinHigh,
     {"\x1b" "Z", "\x1b" "Z", "\x1b" "Z", "\x1b" "L", "\x1b" "L", "\x1b" "L"}, {3, 3, 3, 1, 1, 1}},
    {Family::BitImage, true, &TopPinLow,
     {"\x1b" "Z", "\x1b" "K", "\x1b" "K", "\x1b" "K", "\x1b" "Z", "\x1b" "Z"}, {3, 1, 1, 1, 5, 7}},
    {Family::EscS, false, &TopPinLow,
     {"\x1b" "Q", "\x1b" "N", "\x1b" "E", "\x1b" "E", "\x1b" "E", "\x1b" "P"}, {2, 1, 1, 1, 1, 1}},
    {Family::EscS, true, &TopPinHigh,
     {"\x1b" "N", "\x1b" "Q", "\x1b" "Q", "\x1b" "P", "\x1b" "E", "\x1b" "Q"}, {1, 2, 2, 3, 2, 4}},
    FramedPrinter,
    FramedPrinter,
    FramedPrinter,
}};

constexpr std::string_view BitImageStart = "\x1b" "3\x18";  // line spacing 24/216 inch: passes meet
constexpr std::string_view BitImageEnd = "\x1b" "2";
constexpr std::string_view EscSStart = "\x1b" "c1" "\x1b" "=0" "\x1b" "T16";
constexpr std::string_view EscSEnd = "\x1b" "c1";
constexpr std::string_view FramedStart = "\x18\x1b" "-\r\n\r\n\r\n\r\n";
constexpr std::string_view FramedEnd = "\x03\x02\x18";
// Kinds 7-9 take ETX as a command inside graphics: a column byte of that
// value is sent twice to mean itself.
constexpr int FramedEscapeValue = 3;
constexpr int EscSMargin = 30;

// Screens of another shape (the RC screen's aspect value is 10) print as
// the nearest listed shape, density and stretch together, so that the print
// keeps the proportions that shape was given; of two as near, the first.
std::size_t NearestListedAspect(int aspect) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < ListedAspects.size(); ++i)
    if (std::abs(ListedAspects[i] - aspect) < std::abs(ListedAspects[best] - aspect)) best = i;
  return best;
}

void SendFourDigits(int number) {
  const std::string digits = std::to_string(10000 + number % 10000);
  Send(std::string_view(digits).substr(1));
}

}  // namespace

void PrintBands(int kind, const PrintedScreen& screen) {
  const BandPrinter& printer = BandPrinters[static_cast<std::size_t>(kind - 1)];
  const std::size_t shape = NearestListedAspect(screen.aspect);
  const std::string_view command = printer.command[shape];
  const int repeat = printer.repeat[shape];
  const int bandHeight = kind == 8 ? 7 : 8;
  // The lines a pass is cut from, and the dots along it.
  const int across = printer.sideways ? screen.maxX : screen.maxY;
  const int columns = (printer.sideways ? screen.maxY : screen.maxX) + 1;
  const int sent = columns * repeat;

  switch (printer.family) {
    case Family::BitImage:
      Send(BitImageStart);
      break;
    case Family::EscS:
      Send(EscSStart);
      Send(command);
      break;
    case Family::Framed:
      Send(FramedStart);
      Send(command);
      Send(static_cast<std::uint8_t>(0x03));
      break;
  }

  const int bands = across / bandHeight + 1;
  for (int band = 0; band < bands; ++band) {
    const int first = (printer.sideways ? bands - 1 - band : band) * bandHeight;
    const int lines = std::min(bandHeight, across - first + 1);
    switch (printer.family) {
      case Family::BitImage:
        Send(command);
        Send(static_cast<std::uint8_t>(sent % 256));
        Send(static_cast<std::uint8_t>(sent / 256 % 256));
        break;
      case Family::EscS:
        Send("\x1b" "S");
        SendFourDigits(sent + EscSMargin);
        for (int i = 0; i < EscSMargin; ++i) Send(static_cast<std::uint8_t>(0));
        break;
      case Family::Framed:
        break;
    }
    for (int along = 0; along < columns; ++along) {
      std::uint8_t dots = 0;
      for (int i = 0; i < lines; ++i) {
        const bool ink = printer.sideways ? screen.Ink(first + i, along) : screen.Ink(along, first + i);
        if (ink) dots = static_cast<std::uint8_t>(dots | (*printer.pins)[static_cast<std::size_t>(i)]);
      }
      const bool escaped = printer.family == Family::Framed && dots == FramedEscapeValue;
      for (int i = escaped ? 2 * repeat : repeat; i > 0; --i) Send(dots);
    }
    Send(printer.family == Family::Framed ? std::string_view("\x03\x0e") : std::string_view("\r\n"));
  }

  switch (printer.family) {
    case Family::BitImage:
      Send(BitImageEnd);
      break;
    case Family::EscS:
      Send(EscSEnd);
      break;
    case Family::Framed:
      Send(FramedEnd);
      break;
  }
}

}  // namespace vimra::hardcopy
