// screen-tour: draws a tour of the screen services and writes screenshots.
//
//   screen-tour [DIRECTORY]
//
// The five windows framed with titles, Danish text at sizes 1, 2 and 10, a
// pop-up over text, scaled axes with three curves and a line being edited.
// With a window the tour waits for a key between its pictures; headless it
// types its own keys. The screenshots tour-1.png ... go to DIRECTORY (default
// the current one).

#include <cmath>
#include <string>

#include "graphics/display/display.h"
#include "platform/dos.h"
#include "platform/real6.h"
#include "screen/axes.h"
#include "screen/keyboard.h"
#include "screen/keys.h"
#include "screen/line_input.h"
#include "screen/low_level.h"
#include "screen/screen_state.h"
#include "screen/windows.h"
#include "settings/graphics_startup.h"
#include "settings/settings_file.h"

namespace {

using namespace vimra;
using platform::Real6;

std::string directory = ".";
int shot = 0;

// Shows the picture: a screenshot, then (in a window) a key to go on.
void Picture() {
  platform::display::SaveScreenshot(directory + "/tour-" + std::to_string(++shot) + ".png");
  screen::GetKey();
}

void DefineLayout() {
  const int maxX = screen::ScreenMaxX();
  const int maxY = screen::ScreenMaxY();
  const int strip = 2 * screen::Screen().cellHeight + 4;
  screen::DefineWindow(1, 0, maxX / 2 - 1, 0, maxY - strip);
  screen::DefineWindow(2, maxX / 2, maxX, 0, maxY - strip);
  screen::DefineWindow(3, 0, maxX, maxY - strip + 1, maxY);
  screen::DefineWindow(4, maxX / 2 + 20, maxX - 20, 40, 40 + 10 * screen::Screen().cellHeight);
  screen::DefineWindow(5, 0, maxX, 0, maxY);
  const std::string titles[] = {"", " MODEL ", " GRAF ", "", " HJ\x92LP ", ""};
  for (int n = 1; n <= 4; ++n) {
    screen::SetWindowColours(n, settings::TextColour(), settings::BackgroundColour());
    screen::SetWindowTitle(n, titles[n]);
  }
  // The working copy still holds the whole-screen window of the start: load
  // the new window 1 without saving that over it.
  screen::SelectWindow(1, false);
}

void FramedWindowsWithText() {
  for (int n = 1; n <= 3; ++n) {
    screen::SelectWindow(n, true);
    screen::FrameWindow();
  }
  screen::SelectWindow(1, true);
  screen::WriteAt(1, 1, "Vimra II - et dansk dynamisk model system.", true, false);
  screen::WriteAt(1, 5, "\x92\x9d\x8f \x91\x9b\x86: bl\x86" "b\x91r, r\x9b" "dgr\x9b" "d, \x86l.", false, false);
  screen::WriteAt(1, 6, "Invers tekst", false, true);
  screen::SetTextSize(2, 0);
  screen::WriteTextAt(8, 10 * screen::Screen().cellHeight, "Str. 2: \x91\x9b\x86");
  screen::SetTextSize(10, 0);
  screen::WriteTextAt(8, 24 * screen::Screen().cellHeight, "\x92\x9d\x8f");
  screen::ResetTextStyle();
  screen::SelectWindow(3, true);
  screen::WriteAt(1, 1, "F1: Tegn   F2: Variable   ESC: Tilbage", false, false);
}

void Curves() {
  screen::SelectWindow(2, true);
  screen::SetGraphRange(2, Real6::FromDouble(0), Real6::FromDouble(10), Real6::FromDouble(-1.2),
                        Real6::FromDouble(1.2));
  screen::SelectGraphRange(2);
  screen::DrawAxes(5, 4, true, true);
  for (int curve = 0; curve < 3; ++curve) {
    screen::SetForeground(settings::GraphColour(curve + 1));
    for (int i = 0; i <= 400; ++i) {
      const double t = i * 0.025;
      const Real6 x = Real6::FromDouble(t);
      const Real6 y = Real6::FromDouble(std::exp(-0.15 * t) * std::sin(t * (1 + curve * 0.5)));
      if (i == 0) screen::PlotPoint(x, y);
      else screen::PlotLineTo(x, y);
    }
  }
  screen::SetForeground(settings::TextColour());
}

void Popup() {
  const std::string lines[] = {" Dette er et pop-up-vindue.", " Det gemmer billedet under sig.",
                               "  Tryk en taste."};
  screen::ShowPopup(4, 40, 3, lines);
}

void EditALine() {
  screen::ClosePopup(4);
  screen::SelectWindow(1, true);
  screen::WriteAt(1, 12, "Filnavn p\x86 model:", false, false);
  screen::LineField field{.text = "henfald", .cursor = 7, .row = 13, .maxLength = 30, .width = 20};
  field.exitCharacters.set(screen::KeyEnter);
  field.exitCharacters.set(screen::KeyEsc);
  screen::EditLine(field);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) directory = argv[1];
  platform::SetCommandLine(1, argv);
  screen::StartLowLevelServices();
  settings::LoadSettings();
  settings::OpenScreen();
  if (platform::display::CurrentDisplay() == platform::display::DisplayKind::Headless)
    platform::display::LoadKeyScript("<Space> <Space> \"2\" <Left> <Left> <Del> <Enter> <Space>");
  DefineLayout();
  FramedWindowsWithText();
  Curves();
  Picture();
  Popup();
  Picture();
  EditALine();
  Picture();
  platform::Halt(0);
}
