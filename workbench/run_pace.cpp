/*
 * Shows the pace at the right end of the strip in window 3 and changes it on "+" and "-". The
 * settings hold the pace, and a run under way takes up a change only through ResumeWatchedPace,
 * which follows the key. The short form and the longer hint end in the same column but differ in
 * width, so each is wiped by its own function.
 */
#include "workbench/run_pace.h"

#include <string>

#include "graphics/bgi/graphics.h"
#include "screen/keyboard.h"
#include "screen/pace.h"
#include "screen/screen_state.h"
#include "screen/windows.h"
#include "settings/settings_file.h"
#include "workbench/session.h"
#include "workbench/workbench_state.h"

namespace vimra::workbench {

namespace {

constexpr int StripRow = 5;
// "Tempo 10000", the longest the pace is written while a run goes.
constexpr int PaceWidth = 11;
// "Tempo: 10000 skridt/s, + og - \x91ndrer", the longest the pace of the
// next run is written.
constexpr int HintWidth = 36;

// In the strip's own text style, whatever the section writes its own texts in.
void WriteAtStripEnd(const std::string& text, int width = PaceWidth) {
  namespace bgi = platform::bgi;
  bgi::TextSettingsType style;
  // The section's style, justification and window are put back below, as the sections go on
  // writing with them.
  bgi::GetTextSettings(style);
  bgi::SetTextJustify(bgi::LeftText, bgi::BottomText);
  bgi::SetTextStyle(bgi::DefaultFont, bgi::HorizDir, 1);
  const int previous = screen::CurrentWindowNumber();
  screen::SelectWindow(3, true);
  // With a window width of 639 and cells of 8 this is 640 / 8 - 1 = 79, so a field of 11 fills
  // columns 69 to 79.
  const int lastColumn = (screen::WindowWidth() + 1) / screen::Screen().cellWidth - 1;
  // Blanks on the left keep the text at the right edge and wipe a longer one before it: "Tempo
  // 100" gets two. An empty text wipes the whole field.
  const std::string field = screen::Blanks(width - static_cast<int>(text.size())) + text;
  screen::WriteAt(lastColumn - width + 1, StripRow, field, false, false);
  screen::SelectWindow(previous, false);
  bgi::SetTextStyle(style.font, style.direction, style.charSize);
  bgi::SetTextJustify(style.horiz, style.vert);
}

// Changes the settings alone; the callers choose which form to show.
bool ChangePace(std::uint8_t character) {
  if (character == '+') settings::Settings().pace = screen::FasterPace(settings::Settings().pace);
  else if (character == '-') settings::Settings().pace = screen::SlowerPace(settings::Settings().pace);
  else return false;
  return true;
}

}  // namespace

void StartWatchedPace(std::int32_t shown) {
  screen::StartPace(settings::Settings().pace, shown);
  ShowPace();
}

bool TakePaceKey(std::uint8_t character) {
  if (!ChangePace(character)) return false;
  ShowPace();
  return true;
}

bool TakeIdlePaceKey(std::uint8_t character) {
  if (!ChangePace(character)) return false;
  ShowPaceHint();
  return true;
}

void ResumeWatchedPace() { screen::ResumePace(settings::Settings().pace); }

void ShowPace() {
  WriteAtStripEnd(settings::Settings().pace == screen::Unpaced ? "Tempo maks"
                                                               : "Tempo " + std::to_string(settings::Settings().pace));
}

void HidePace() { WriteAtStripEnd(""); }

void ShowPaceHint() {
  const std::string pace =
      settings::Settings().pace == screen::Unpaced ? "maks" : std::to_string(settings::Settings().pace) + " skridt/s";
  WriteAtStripEnd("Tempo: " + pace + ", + og - \x91ndrer", HintWidth);
}

// At the short form's width the hint's 25 leftmost columns would stay.
void HidePaceHint() { WriteAtStripEnd("", HintWidth); }

void AwaitUnwatchedStep() {
  while (!screen::AwaitStep()) {
    if (!screen::KeyWaiting()) continue;
    const std::uint8_t key = screen::PeekKey();
    // The key is only peeked at and stays waiting, so later calls return at once too.
    if (key != '+' && key != '-') return;
    // The demonstration's own keys come after the drawing; this one is not
    // one of them.
    const std::uint8_t lastChar = Session().key.LastChar, lastScan = Session().key.LastScan;
    // ReadCommandKey writes over the session's key record, so it is saved first and restored after
    // the pace key is used.
    const bool pending = Session().key.KeyPending;
    ReadCommandKey();
    TakePaceKey(Session().key.LastChar);
    Session().key.LastChar = lastChar;
    Session().key.LastScan = lastScan;
    Session().key.KeyPending = pending;
    ResumeWatchedPace();
  }
}

}  // namespace vimra::workbench
