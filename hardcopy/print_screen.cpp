#include "hardcopy/print_screen.h"

#include "hardcopy/protocols.h"
#include "platform/bgi/graphics.h"
#include "platform/display/display.h"
#include "platform/dos.h"
#include "screen/line_input.h"
#include "screen/low_level.h"
#include "settings/settings_file.h"

namespace vimra::hardcopy {

namespace bgi = platform::bgi;

namespace {

bool printing = false;
bool keyInstalled = false;
platform::ExitHandler savedExitHandler = nullptr;

// Nothing in a print looks at the keyboard now; should that change, a
// second press is ignored rather than starting a print inside a print.
void PrintScreenKey() {
  if (printing) return;
  printing = true;
  PrintScreen();
  printing = false;
}

void RemovePrintScreenKey() {
  platform::display::SetPrintScreenHook(nullptr);
  keyInstalled = false;
  platform::ExitProc = savedExitHandler;
}

}  // namespace

void Send(std::uint8_t byte) { platform::PrinterOutput(byte); }

void Send(std::string_view bytes) {
  for (const char c : bytes) platform::PrinterOutput(static_cast<std::uint8_t>(c));
}

int AspectValue(int width, int height) {
  if (height <= 0) return 0;
  return (8 * width + height) / (2 * height);
}

void PrintScreen() {
  // The framebuffer is read directly rather than through GetPixel in a
  // whole-screen viewport: the key can come in the middle of drawing, and
  // this way the viewport and the current position are never touched.
  const bgi::Framebuffer& picture = bgi::Screen();
  if (picture.width <= 0 || picture.height <= 0) return;
  PrintedScreen screen;
  screen.maxX = picture.width - 1;
  screen.maxY = picture.height - 1;
  screen.aspect = AspectValue(picture.width, picture.height);
  screen.width = picture.width;
  screen.pixels = picture.pixels.data();
  screen.background = settings::BackgroundColour();

  platform::WriteStdout("\a\a");
  // One job per print: the file gets the print appended, a command gets
  // its end of input when the print is over.
  platform::StartPrintJob();
  const int kind = settings::PrinterKind;
  if (kind >= 1 && kind <= 9) PrintBands(kind, screen);
  else if (kind == 10) PrintPostScript(screen);
  else if (kind == 11) PrintLaserJet(screen);
  // The page printers eject their page themselves.
  if (kind != 10 && kind != 11) Send("\r\n\f");
  platform::EndPrintJob();
  platform::WriteStdout("\a");
}

void InstallPrintScreenKey() {
  platform::ChoosePrinter();
  // Only an RC machine's key reading calls it, and there Ctrl-P prints
  // whatever the printer.
  screen::PrintScreenRoutine = PrintScreen;
  if (settings::PrinterKind == 0 || screen::IsRcMachine() || keyInstalled) return;
  savedExitHandler = platform::ExitProc;
  platform::ExitProc = RemovePrintScreenKey;
  platform::display::SetPrintScreenHook(PrintScreenKey);
  keyInstalled = true;
}

}  // namespace vimra::hardcopy
