/*
 * Brings a session up and runs its top menu. LockWorkspace claims the current directory,
 * StartWorkbench records that directory as home and prepares the windows, and MainMenu then loops
 * until QuitRequested is set. They share Session(): the menu returns to the HomeDirectory stored
 * at start-up, and keys arrive through its key record. The lock and the home both go by the
 * current directory, so nothing may change it between those two calls.
 */
#include "workbench/main_menu.h"

#include <algorithm>
#include <string>

#include "platform/danish_case.h"
#include "platform/dos.h"
#include "platform/heap.h"
#include "platform/safe_files.h"
#include "screen/clock.h"
#include "screen/fatal_stop.h"
#include "screen/keyboard.h"
#include "screen/screen_state.h"
#include "screen/windows.h"
#include "settings/graphics_startup.h"
#include "settings/settings_file.h"
#include "workbench/adjusted_constants.h"
#include "workbench/demonstration.h"
#include "workbench/error_display.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"
#include "workbench/model_system.h"
#include "workbench/recovery.h"
#include "workbench/session.h"
#include "workbench/workbench_state.h"

namespace vimra::workbench {

namespace {

// Text in a given size and justification (0 left and bottom, 1 centred) at
// a pixel of the current window; the default style afterwards.
void ShowTitleText(int size, std::string_view text, int justification, int x, int y) {
  // The stroked font is read once and kept outside the model's heap, so
  // there is no heap to give back after a large size.
  screen::SetTextSize(size, justification);
  screen::WriteTextAt(x, y, text);
  screen::ResetTextStyle();
}


// The home directory as a name to change back to: without its final slash,
// unless it is the root.
std::string HomeWithoutSlash() {
  std::string home = Session().startup.HomeDirectory;
  // StartWorkbench stores the home with a slash at its end, so "/models/" gives "/models" here,
  // while the size test keeps the root "/" from becoming an empty name.
  if (home.size() > 1 && (home.back() == '/' || home.back() == '\\')) home.pop_back();
  return home;
}

// In the home directory while a workbench works there.
constexpr std::string_view LockFile = "VIMRAII.LCK";
// Per process, as the exit chain it goes back into.
platform::ExitHandler exitBeforeLock = nullptr;

// Installed as the exit handler by LockWorkspace. Once the lock is released, ExitProc gets back
// the handler it had before, so that one is next in line.
void ReleaseWorkspace() {
  platform::ReleaseLockFile();
  platform::ExitProc = exitBeforeLock;
}

}  // namespace

bool LockWorkspace() {
  long holder = 0;
  if (!platform::TakeLockFile(LockFile, holder)) {
    // A holder that has just taken the lock may not have written its id yet.
    const std::string process = holder > 0 ? " (proces " + std::to_string(holder) + ")" : "";
    platform::WriteStderrLine("Vimra II k\x9brer allerede i " + platform::CurrentDirectory() + process + ".");
    return false;
  }
  // Reached only when the lock was taken, so a refused process never installs the release and
  // leaves the holder's file alone. The old handler must be saved before ExitProc is overwritten.
  exitBeforeLock = platform::ExitProc;
  platform::ExitProc = ReleaseWorkspace;
  return true;
}

void ShowTitleScreen() {
  const int maxX = screen::ScreenMaxX();
  const int maxY = screen::ScreenMaxY();
  screen::DefineWindow(1, 0, maxX, (maxY + 1) / 20 - 1, (maxY + 1) * 19 / 20 - 1);
  screen::SetWindowColours(1, settings::TextColour(), settings::BackgroundColour());
  screen::SetWindowTitle(1, "");
  screen::SelectWindow(1, false);
  screen::FrameWindow();
  const int w = screen::WindowWidth() + 1;
  const int h = screen::WindowHeight() + 1;
  // The small lines on the left start n + 10 pixels down and follow each other by n + 8, so their
  // spacing grows with the window: h = 400 gives n = 5 and rows 15, 28 and 41.
  const int n = h / 80;
  const int titleSize = std::min((w + h) / 100, 10);
  ShowTitleText(titleSize, "Vimra II", 1, w / 2, h * 9 / 20);
  ShowTitleText(1, "Udgivet af Vimra II-projektet.", 0, w / 64, n + 10);
  ShowTitleText(1, "Udviklet af Vimra II-projektets udviklere.", 0, w / 64, 2 * n + 18);
  ShowTitleText(1, "Fri til brug i fysikundervisningen.", 0, w / 64, 3 * n + 26);
  ShowTitleText(1, "Ver 2.0", 0, w - w / 64 - 7 * screen::Screen().cellWidth, n + 10);
  ShowTitleText(2, "et dansk dynamisk model system.", 1, w / 2, h * 17 / 20);
  ShowTitleText(1, "Program: Vimra II-projektets udviklere", 1, w / 2, h * 19 / 20);

  std::int32_t deadline = 0;
  screen::StartTimeout(700, deadline);
  while (!screen::TimeoutPassed(deadline) && !screen::KeyWaiting()) screen::WaitForKey(10);
  // The key that cuts the title short is taken out here and KeyPending cleared, so that the main
  // menu does not take it for a choice.
  if (screen::KeyWaiting()) {
    ReadCommandKey();
    Session().key.KeyPending = false;
  }
}

void StartWorkbench(bool showTitle) {
  StartupRecord& startup = Session().startup;
  const int cellHeight = screen::Screen().cellHeight;
  startup.HomeDirectory = platform::CurrentDirectory();
  if (startup.HomeDirectory.empty() || startup.HomeDirectory.back() != '/') startup.HomeDirectory += '/';
  CompleteInterruptedWrites();
  // A help window of n lines ends at pixel row (n + 1) * cellHeight + 13. On a screen too low for
  // that the count is cut to the largest that fits: ScreenMaxY 479 and cells 16 high give 466 / 16
  // - 1 = 28 lines, ending at row 477.
  if (screen::ScreenMaxY() < (startup.HelpWindowLines + 1) * cellHeight + 13)
    startup.HelpWindowLines = (screen::ScreenMaxY() - 13) / cellHeight - 1;
  screen::DefineWindow(4, 0, screen::ScreenMaxX() / 2, 0, (startup.HelpWindowLines + 1) * cellHeight + 13);
  screen::ReserveWindowArea(4);
  if (!platform::HeapOk(TheRun().model.arena)) screen::FatalStop("For lidt lager.");

  if (showTitle) ShowTitleScreen();

  // The title screen defines window 1 for itself, so the work layout is made after it.
  settings::ComputeLayoutMargins();
  settings::SplitLayout();
  screen::ReserveWindowArea(1);
  screen::ReserveWindowArea(2);
  // Unlike the check after window 4, which ends in a fatal stop, a shortage here is only reported.
  // The result is held until the windows have their colours and window 5 is selected.
  const bool memoryOk = platform::HeapOk(TheRun().model.arena);
  for (int n = 1; n <= screen::WindowCount; ++n)
    screen::SetWindowColours(n, settings::TextColour(), settings::BackgroundColour());
  screen::SelectWindow(5, false);
  if (!memoryOk) ErrorMessage(screen::MemoryShort);
  ShowRecoveryNotice();
}

void MainMenu() {
  while (!Session().key.QuitRequested) {
    screen::SelectWindow(5, false);
    screen::ClearWindow(3);
    const int c = (screen::WindowWidth() / screen::Screen().cellWidth) / 2 - 11;
    const int r = (screen::WindowHeight() / screen::Screen().cellHeight) / 2 - 8;
    screen::WriteAt(c, r, "I", false, true);
    screen::WriteAt(c + 2, r, ": Information om Vimra II.", false, false);
    screen::WriteAt(c, r + 3, "M", false, true);
    screen::WriteAt(c + 2, r + 3, ": Model opbygning.", false, false);
    screen::WriteAt(c, r + 6, "F", false, true);
    screen::WriteAt(c + 2, r + 6, ": Forlad programmet.", false, false);
    screen::WriteAt(c + 1, r + 10, "Tast et valg : ", false, false);
    char choice = 0;
    do {
      ReadCommandKey();
      choice = platform::UpCaseDanish(static_cast<char>(Session().key.LastChar));
    } while (choice != 'I' && choice != 'M' && choice != 'F');
    screen::ClearWindow(3);
    if (choice == 'I') {
      Demonstration();
    } else if (choice == 'M') {
      EnterModelSystem(SystemPurpose::Building);
      ModelSystemLoop(false);
    } else if (choice == 'F') {
      screen::WriteAt(c - 5, r - 1, "Skal Vimra II forlades ? (j/n)", false, false);
      ReadCommandKey();
      if (platform::UpCaseDanish(static_cast<char>(Session().key.LastChar)) == 'J') Session().key.QuitRequested = true;
    }
    // Whatever the choice did to the current directory, the next round of the menu starts from the
    // home directory again.
    platform::ChangeDirectory(HomeWithoutSlash());
  }
}

}  // namespace vimra::workbench
