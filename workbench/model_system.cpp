#include "workbench/model_system.h"

#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/real6.h"
#include "screen/axes.h"
#include "screen/clock.h"
#include "platform/danish_case.h"
#include "screen/keyboard.h"
#include "screen/low_level.h"
#include "screen/screen_state.h"
#include "screen/windows.h"
#include "settings/graphics_startup.h"
#include "settings/settings_file.h"
#include "workbench/graph_view.h"
#include "workbench/help_window.h"
#include "workbench/library_view.h"
#include "workbench/kept_runs.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"
#include "workbench/session.h"
#include "workbench/status_view.h"
#include "workbench/table_view.h"
#include "workbench/text_editor.h"
#include "workbench/workbench_state.h"

namespace vimra::workbench {

namespace {

// Home, Up and Down change the section within the current window. Left and Right swap windows and
// so do not count as steps.
bool IsSectionStep() { return IsScan(ScanHome) || IsScan(ScanUp) || IsScan(ScanDown); }

// Up and Down go round VALG to DISK; ANIMATION stands between VÆRDIER and
// GRAF, and is on the way only while the model has an animation text.
int StepSection(int section, bool down) {
  constexpr int Round = DiskSection + 1;
  if (section == AnimationSection) return down ? GraphSection : ValuesSection;
  if (HasAnimation() && section == (down ? ValuesSection : GraphSection)) return AnimationSection;
  return (section + (down ? 1 : Round - 1)) % Round;
}

// The sections in the menu's order; ANIMATION only in a model with one.
std::vector<int> MenuSections() {
  std::vector<int> sections = {ChoiceSection, ModelSection, ValuesSection, GraphSection,
                               TableSection,  StatusSection, DiskSection};
  if (HasAnimation()) sections.insert(sections.begin() + GraphSection, AnimationSection);
  return sections;
}

void RunSection(bool drawOnly) {
  switch (Session().sections.CurrentSection) {
    case ChoiceSection: SectionMenu(drawOnly); break;
    case ModelSection: TextEditor(Session().model.ModelText, drawOnly); break;
    case ValuesSection: TextEditor(Session().model.ValuesText, drawOnly); break;
    case GraphSection: GraphView(drawOnly); break;
    case TableSection: TableView(drawOnly); break;
    case StatusSection: StatusView(drawOnly); break;
    case DiskSection: LibraryView(drawOnly ? LibraryMode::DemonstrationCatalogue : LibraryMode::Interactive); break;
    case AnimationSection: TextEditor(Session().model.Animation, drawOnly); break;
    default: break;
  }
}

// The section of the other window, and the graph's choices that travel
// with it, become the current ones.
void SwapSectionStates() {
  std::swap(Session().sections.CurrentSection, Session().sections.OtherSection);
  std::swap(Session().sections.SavedGraphMode, Session().sections.OtherSavedGraphMode);
  std::swap(Session().sections.ScaledAxes, Session().sections.OtherScaledAxes);
}

void SwapWindows() {
  if (Session().sections.WindowMode == 1) screen::DrawTitleBar(false);
  const int other = 3 - screen::CurrentWindowNumber();
  screen::SelectWindow(other, true);
  SwapSectionStates();
  if (Session().sections.WindowMode == 2 && Session().sections.CurrentSection != GraphSection) {
    screen::FrameWindow();
    screen::SelectWindow(other, true);
  }
  screen::DrawTitleBar(true);
}

// In the window selected, the other window's section as it opens, reading
// no keys: GRAF and TABEL without a run, DISK with the library's catalogue.
void ShowOtherSection() {
  SwapSectionStates();
  switch (Session().sections.CurrentSection) {
    case GraphSection: ShowGraphWindow(); break;
    case TableSection: ShowEmptyTable(); break;
    case DiskSection: LibraryView(LibraryMode::Catalogue); break;
    default: RunSection(true); break;
  }
  SwapSectionStates();
}

// The other window, selected, framed and drawn with its section.
void ShowOtherSectionHere() {
  screen::FrameWindow();
  ShowOtherSection();
  screen::DrawTitleBar(false);
}

void ToggleWindowMode() {
  const int current = screen::CurrentWindowNumber();
  const int other = 3 - current;
  if (Session().sections.WindowMode == 1) {
    settings::SingleLayout();
    screen::SelectWindow(other, false);
    screen::SelectWindow(current, false);
    screen::FrameWindow();
    Session().sections.WindowMode = 2;
  } else {
    settings::SplitLayout();
    Session().sections.WindowMode = 1;
    // The animation may have lent the other window its title.
    screen::SetWindowTitle(other, SectionNames[static_cast<std::size_t>(Session().sections.OtherSection)]);
    screen::SelectWindow(other, false);
    // The other window was covered; it comes back with its section.
    ShowOtherSectionHere();
    screen::SelectWindow(current, true);
    screen::FrameWindow();
  }
  // The framing left the current window's title bar plain; it is the one
  // the user works in.
  screen::DrawTitleBar(true);
  screen::SelectWindow(current, true);
}

// The user may step on through the section names for a moment before the
// section opens. true: another step key came, to be acted on.
bool SectionWait() {
  std::int32_t deadline = 0;
  screen::StartTimeout(150, deadline);
  // The RC machine counts passes of the loop instead of watching the clock.
  int passes = 0;
  for (;;) {
    if (screen::IsRcMachine() ? ++passes > 3000 : screen::TimeoutPassed(deadline)) return false;
    if (screen::KeyWaiting()) {
      ReadCommandKey();
      if (IsSectionStep()) return true;
      if (IsNavigationKey()) {
        Session().key.LastChar = KeySpace;
        Session().key.KeyPending = false;
      }
      return false;
    }
    if (screen::IsRcMachine()) platform::Idle();
    else screen::WaitForKey(1);
  }
}

// ESC: back to the main menu after a yes.
bool LeaveWanted() {
  if (Session().model.Unsaved) {
    const int previous = screen::CurrentWindowNumber();
    screen::SelectWindow(3, true);
    screen::ClearWindow(3);
    screen::WriteAt(3, 4, "ADVARSEL : Modellen er ikke gemt !", false, true);
    screen::SelectWindow(previous, true);
  }
  std::string answer;
  AskLine(answer, 3, 2, 3, "\x9dnsker du at vende tilbage til hovedmenuen ?", true, !Session().model.Unsaved);
  return !answer.empty() && platform::UpCaseDanish(answer[0]) == 'J';
}

}  // namespace

void EnterModelSystem(SystemPurpose purpose) {
  if (purpose == SystemPurpose::Building) platform::ChangeDirectory(settings::Settings().modelLibrary);
  ResetModelSystemState();
  settings::SplitLayout();
  screen::DefineWindow(3, 0, screen::ScreenMaxX(), screen::ScreenMaxY() - 5 * screen::Screen().cellHeight + 1,
                       screen::ScreenMaxY());
  for (int n = 1; n <= 3; ++n)
    screen::SetGraphRange(n, platform::Real6::FromInt(0), platform::Real6::FromInt(10), platform::Real6::FromInt(0),
                          platform::Real6::FromInt(10));
  screen::SetWindowTitle(2, SectionNames[DiskSection]);
  screen::SelectWindow(2, false);
  screen::FrameWindow();
  LibraryView(purpose == SystemPurpose::Building ? LibraryMode::Catalogue : LibraryMode::DemonstrationCatalogue);
  screen::DrawTitleBar(false);
  screen::SetWindowTitle(1, SectionNames[Session().sections.CurrentSection]);
  screen::SelectWindow(1, true);
  screen::FrameWindow();
  screen::SelectWindow(1, true);
  // A blank, which no section acts on, as if it had just been typed.
  Session().key.LastChar = KeySpace;
}

void ShowOtherWindow() {
  const int current = screen::CurrentWindowNumber();
  const int other = 3 - current;
  screen::SetWindowTitle(other, SectionNames[static_cast<std::size_t>(Session().sections.OtherSection)]);
  screen::SelectWindow(other, true);
  ShowOtherSectionHere();
  screen::SelectWindow(current, true);
}

void ResetModelSystemState() {
  SessionRecord& session = Session();
  session.model.SavedModelHead = session.model.SavedValuesHead = session.model.SavedAnimationHead = EmptyText;
  session.model.Compiled = session.model.ShowErrorsOnEntry = false;
  session.sections = {};
  session.help = {};
  session.key = {};
  session.graph.drawing.lastXLabelLength = session.graph.drawing.lastLegendLength = 0;
  session.keptRuns = {};
  session.animationView = {};
}

void ModelSystemLoop(bool drawOnly) {
  bool skipHelpClose = false;
  for (;;) {
    const bool helpKey = Session().key.LastChar == 0 && (Session().key.LastScan == Session().help.HelpKey ||
                                                         Session().key.LastScan + 6 == Session().help.HelpKey);
    if (!skipHelpClose && !helpKey) CloseHelp();
    skipHelpClose = false;
    Session().key.KeyPending = false;
    if (!drawOnly) {
      if (IsScan(ScanF12) || IsScan(ScanCtrlF2)) {
        ToggleWindowMode();
      } else if (IsScan(ScanAltF1) || IsScan(ScanAltF7)) {
        const bool keep = IsScan(ScanAltF7);
        const int s = Session().sections.CurrentSection;
        const bool textSection = s == ChoiceSection || s == ModelSection || s == ValuesSection ||
                                 s == AnimationSection || s == TableSection || s == DiskSection;
        if (textSection && Session().sections.WindowMode == 2 && (keep || Session().help.HelpShown))
          screen::ClearWindow(0);
        ShowHelp("hjaelp." + std::string(1, static_cast<char>('0' + Session().sections.CurrentSection)), keep);
      } else if (IsScan(ScanUp)) {
        Session().sections.CurrentSection = StepSection(Session().sections.CurrentSection, false);
      } else if (IsScan(ScanDown)) {
        Session().sections.CurrentSection = StepSection(Session().sections.CurrentSection, true);
      } else if (IsScan(ScanHome)) {
        Session().sections.CurrentSection = ChoiceSection;
      } else if (IsScan(ScanAltA) && Session().sections.CurrentSection == GraphSection) {
        // GRAF is left for the animation text in its own window, and the
        // key is spent.
        Session().sections.CurrentSection = AnimationSection;
        Session().key.LastChar = KeySpace;
      } else if (IsScan(ScanLeft) || IsScan(ScanRight)) {
        SwapWindows();
      } else if (Session().key.LastChar == KeyEsc) {
        if (LeaveWanted()) return;
      } else {
        Session().key.KeyPending = true;
      }
    }
    const bool keepContents = Session().key.LastChar == KeyEsc || IsScan(ScanCtrlF1) || IsScan(ScanAltF1) ||
                              IsScan(ScanAltF7) || IsScan(ScanF11);
    const int window = screen::CurrentWindowNumber();
    screen::SetWindowTitle(window, SectionNames[static_cast<std::size_t>(Session().sections.CurrentSection)]);
    screen::SelectWindow(window, false);
    if (drawOnly || Session().key.LastChar == KeySpace) screen::DrawTitleBar(true);
    if (IsSectionStep()) {
      screen::DrawTitleBar(true);
      Session().help.HelpKey = 0;
      if (SectionWait()) {
        // Straight on to the next step of the section title.
        skipHelpClose = true;
        continue;
      }
    }
    if (!keepContents) screen::ClearWindow(1);
    if (!(IsScan(ScanCtrlF2) || IsScan(ScanAltF1) || IsScan(ScanAltF7) || IsScan(ScanF12))) ShowKeyLines();
    RunSection(drawOnly);
    if (drawOnly) return;
  }
}

void SectionMenu(bool drawOnly) {
  screen::SetTextSize(1, 1);
  const std::vector<int> sections = MenuSections();
  const int d = (screen::WindowHeight() + 1) / (static_cast<int>(sections.size()) + 1);
  for (std::size_t i = 0; i < sections.size(); ++i)
    screen::WriteTextAt(screen::WindowWidth() / 2, static_cast<int>(i + 1) * d,
                        SectionNames[static_cast<std::size_t>(sections[i])]);
  screen::ResetTextStyle();
  if (drawOnly) return;
  // A opens the animation text whether the model has one or not: that is
  // how one is begun.
  static constexpr std::string_view Letters = "MVGTSDA";
  do {
    NextSectionKey();
    const std::size_t at = Session().key.LastChar == 0
                               ? std::string_view::npos
                               : Letters.find(platform::UpCaseDanish(static_cast<char>(Session().key.LastChar)));
    // The letters name the sections after VALG, in their numbers' order.
    Session().sections.CurrentSection =
        at == std::string_view::npos ? ChoiceSection : static_cast<int>(at) + ModelSection;
  } while (!IsNavigationKey() && Session().sections.CurrentSection == ChoiceSection);
  if (Session().sections.CurrentSection != ChoiceSection) Session().key.LastChar = KeySpace;
}



}  // namespace vimra::workbench
