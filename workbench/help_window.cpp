/*
 * Shows help in popup window 4 and keeps the table of lines it is drawn from. ShowHelp takes the
 * lines as a caller left them through SetHelpLine, or has ReadHelpSection copy a file's section
 * over them, and empties the table once the window is done with them. HelpShown and HelpKey in the
 * session carry an open window from one call to the next, so that a later key can close or replace
 * it.
 */
#include "workbench/help_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "screen/screen_state.h"
#include "screen/windows.h"
#include "settings/graphics_startup.h"
#include "settings/settings_file.h"
#include "workbench/model_services.h"
#include "workbench/session.h"
#include "workbench/workbench_state.h"

namespace vimra::workbench {

void SetHelpLine(int i, std::string_view text) {
  if (i < 0 || i >= HelpLineCount) return;
  Session().help.HelpLines[static_cast<std::size_t>(i)] = std::string(text.substr(0, HelpLineLength));
}

void ClearHelpLines() {
  for (std::string& line : Session().help.HelpLines) line.clear();
}

namespace {

// "123" -> 123; -1 unless the whole name is digits.
int WholeNumber(std::string_view name) {
  // A name of more than four digits is not taken as a number, which also keeps n far from
  // overflow.
  if (name.empty() || name.size() > 4) return -1;
  int n = 0;
  for (const char c : name) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

int ReadHelpSection(std::string_view name) {
  if (name.size() < 2) return 0;
  const std::string file = Session().startup.HomeDirectory + std::string(name.substr(0, name.size() - 1)) + "hlp";
  const std::string sectionLine = "//" + std::string(1, name.back());
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(file, lines)) return 0;
  // Both marks must match a whole line: the section runs to a line of just "//", so a "//4" met on
  // the way is copied as text.
  auto line = std::find(lines.begin(), lines.end(), sectionLine);
  if (line == lines.end()) return 0;
  int n = 0;
  // A section longer than the table is cut where the table ends.
  for (++line; line != lines.end() && *line != "//" && n < HelpLineCount; ++line) {
    std::string text = *line;
    // A text file cannot hold the arrow's code 26 (it ends the file), so the
    // files write 16 for it.
    const std::size_t arrow = text.find('\x10');
    if (arrow != std::string::npos) text[arrow] = '\x1a';
    SetHelpLine(n++, text);
  }
  return n;
}

void CloseHelp() {
  if (!Session().help.HelpShown) return;
  screen::ClosePopup(4);
  Session().help.HelpKey = 0;
  Session().help.HelpShown = false;
}

void ShowHelp(std::string_view name, bool keep) {
  // The key that opened a lasting help closes it again, as does a key whose scan code is six
  // lower; otherwise the new help replaces the open one.
  if (Session().help.HelpShown &&
      (Session().key.LastScan == Session().help.HelpKey || Session().key.LastScan + 6 == Session().help.HelpKey)) {
    CloseHelp();
    return;
  }
  if (Session().help.HelpShown) {
    screen::ClosePopup(4);
    Session().help.HelpShown = false;
  }
  int n = WholeNumber(name);
  if (n < 0) n = ReadHelpSection(name);
  // The area under the help window was reserved for HelpWindowLines + 1
  // lines; a longer window could not be saved, and the table ends at 23.
  n = std::min({n, HelpLineCount, Session().startup.HelpWindowLines + 1});
  if (n > 0) {
    // With ScreenMaxX() at 639 the window spans 320 to 639, or 0 to 319 when window 2 is current
    // in mode 1.
    const int x0 =
        screen::CurrentWindowNumber() == 2 && Session().sections.WindowMode == 1 ? 0 : (screen::ScreenMaxX() + 1) / 2;
    screen::DefineWindow(4, x0, x0 + screen::ScreenMaxX() / 2, settings::Settings().layoutTopMargin,
                         settings::Settings().layoutTopMargin + n * screen::Screen().cellHeight + 13);
    screen::ShowPopup(4, static_cast<int>(HelpLineLength), n, Session().help.HelpLines.data());
    Session().help.HelpShown = true;
    if (keep) {
      Session().help.HelpKey =
          Session().key.LastScan >= ScanAltF1 && Session().key.LastScan <= ScanAltF10 ? Session().key.LastScan : 0;
    } else {
      ReadCommandKey();
      // The key that closes the window is used up here; left pending, it would be taken as a
      // command by a loop that tests KeyPending.
      Session().key.KeyPending = false;
      CloseHelp();
    }
  } else {
    Session().help.HelpShown = false;
  }
  ClearHelpLines();
}

}  // namespace vimra::workbench
