#include "hardcopy/print_screen.h"

#include <cstdio>

#include "hardcopy/protocols.h"
#include "graphics/bgi/graphics.h"
#include "graphics/display/display.h"
#include "platform/dos.h"
#include "graphics/png.h"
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

// The numbered pictures' directory (cp865), empty until the key is
// installed: then the current directory at the time of the print.
std::string pictureDirectory;
PictureOutput pictureOutput = WriteNumberedPicture;

constexpr int MostPictures = 999;

// The screen in its colours, or every pixel that is not background black
// on white.
bgi::Framebuffer PrintedPicture(const bgi::Framebuffer& screen, bool blackOnWhite, int background) {
  if (!blackOnWhite) return screen;
  bgi::Framebuffer paper;
  paper.width = screen.width;
  paper.height = screen.height;
  paper.pixelAspect = screen.pixelAspect;
  paper.maxColour = 1;
  paper.palette[0] = {255, 255, 255};
  paper.palette[1] = {0, 0, 0};
  paper.pixels.resize(screen.pixels.size());
  for (std::size_t i = 0; i < screen.pixels.size(); ++i) paper.pixels[i] = screen.pixels[i] != background ? 1 : 0;
  return paper;
}

void PrintPicture(const bgi::Framebuffer& screen, bool blackOnWhite, int background) {
  std::string error;
  if (!pictureOutput(PrintedPicture(screen, blackOnWhite, background), error))
    std::fprintf(stderr, "vimra: the print is lost: %s\n", error.c_str());
}

}  // namespace

void SetPictureOutput(PictureOutput output) { pictureOutput = output ? output : WriteNumberedPicture; }

bool WriteNumberedPicture(const bgi::Framebuffer& picture, std::string& error) {
  const std::string directory = pictureDirectory.empty() ? platform::CurrentDirectory() : pictureDirectory;
  for (int number = 1; number <= MostPictures; ++number) {
    // The DOS layer finds a vimra001.png as well, and that name is taken.
    const std::string path = platform::HostPath(directory + "/" + PictureFileName(number));
    switch (platform::WriteNewPng(path, picture, error)) {
      case platform::NewPng::Written: return true;
      case platform::NewPng::Failed: return false;
      case platform::NewPng::NameTaken: break;
    }
  }
  error = "VIMRA001.PNG to VIMRA999.PNG are all there already";
  return false;
}

std::string PictureFileName(int number) {
  char name[24];
  std::snprintf(name, sizeof name, "VIMRA%03d.PNG", number);
  return name;
}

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
  const int kind = settings::Settings().printerKind;
  if (kind == settings::PngPrinter || kind == settings::PngBlackWhitePrinter) {
    PrintPicture(picture, kind == settings::PngBlackWhitePrinter, screen.background);
    platform::WriteStdout("\a");
    return;
  }
  // One job per print: the file gets the print appended, a command gets
  // its end of input when the print is over.
  platform::StartPrintJob();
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
  pictureDirectory = platform::CurrentDirectory();
  // Only an RC machine's key reading calls it, and there Ctrl-P prints
  // whatever the printer.
  screen::PrintScreenRoutine = PrintScreen;
  if (settings::Settings().printerKind == 0 || screen::IsRcMachine() || keyInstalled) return;
  savedExitHandler = platform::ExitProc;
  platform::ExitProc = RemovePrintScreenKey;
  platform::display::SetPrintScreenHook(PrintScreenKey);
  keyInstalled = true;
}

}  // namespace vimra::hardcopy
