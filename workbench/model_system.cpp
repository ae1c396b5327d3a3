/*
 * Runs two work windows, 1 and 2, with a section in each, above a strip of key lines in window 3.
 * EnterModelSystem sets the state and draws the windows, and ModelSystemLoop follows it. A pass of
 * the loop acts on the last key and calls the current section, which returns with the next key for
 * the loop in LastChar and LastScan. The same two variables steer the loop from inside:
 * SectionMenu and GoToErrors store a space or an arrow key there for the next pass. Questions and
 * compilation for the sections are handled here too.
 */
#include "workbench/model_system.h"

#include <utility>

#include "engine/step_driver.h"
#include "lang/statements.h"
#include "lang/table_files.h"
#include "platform/dos.h"
#include "platform/real6.h"
#include "screen/axes.h"
#include "screen/clock.h"
#include "screen/danish_case.h"
#include "screen/keyboard.h"
#include "screen/line_input.h"
#include "screen/low_level.h"
#include "screen/memory.h"
#include "screen/windows.h"
#include "settings/settings_file.h"
#include "workbench/graph_view.h"
#include "workbench/help_window.h"
#include "workbench/library_view.h"
#include "workbench/status_view.h"
#include "workbench/table_view.h"
#include "workbench/text_editor.h"
#include "workbench/workbench_state.h"

namespace vimra::workbench {

namespace {

// The texts hold Danish letters as single-byte hex escapes. Such an escape takes in any hex digit
// after it, so a letter a to f or a digit there needs a split string literal.
struct KeyLine {
  int x, y;
  const char* text;
};

// Two lines a section, at pixel positions of the key strip.
const KeyLine KeyLines[SectionCount][2] = {
    {{16, 12, "Tast f\x9brste bogstav for valg.    PrtSc : Overf\x9br sk\x91rm til printer."},
     {16, 28, "Alt-F1 : Hj\x91lp (overalt) - fjernes igen ved n\x91ste taste-tryk."}},
    {{40, 12, "F8 : Gem model.      F9 : Hent model.     F7 : Slet/genkald model."},
     {8, 28, "Alt-F3 : Redigerings-hj\x91lp.      Alt-F4 : Vis VimraII funktioner/operatorer."}},
    {{40, 12, "F8 : Gem model.      F9 : Hent model.     F7 : Slet/genkald model."},
     {8, 28, "Alt-F3 : Redigerings-hj\x91lp.      Alt-F4 : Vis VimraII funktioner/operatorer."}},
    {{8, 12, "F1 : Tegn grafer.   F3 : V\x91lg min og max for x-aksen.       F2 : V\x91lg variable."},
     {8, 28, "F7 : Slet grafer.   F4 : V\x91lg min og max for y-akserne.     Alt-F2 : Hj\x91lp."}},
    {{40, 12, "F1 : Skriv tabel.              F7 : Slet tabel."}, {40, 28, "F2 : V\x91lg variable."}},
    {{16, 12, "F1    : V\x91lg farver for grafer.           F3 / F4 : \"Rediger\" min og max."},
     {16, 28, "F2    : V\x91lg variable."}},
    {{24, 12, "F8 : Gem model.        F7 : Slet model.           F2  : V\x91lg bibliotek."},
     {24, 28, "F9 : Hent model.  Ctrl-F1 : Vis en model.         F10 : Vis katalog."}},
};

// Home, Up and Down change the section within the current window. Left and Right swap windows and
// so do not count as steps.
bool IsSectionStep() { return IsScan(ScanHome) || IsScan(ScanUp) || IsScan(ScanDown); }

void RunSection(bool drawOnly) {
  switch (CurrentSection) {
    case ChoiceSection: SectionMenu(drawOnly); break;
    case ModelSection: TextEditor(ModelText, drawOnly); break;
    case ValuesSection: TextEditor(ValuesText, drawOnly); break;
    case GraphSection: GraphView(drawOnly); break;
    case TableSection: TableView(drawOnly); break;
    case StatusSection: StatusView(drawOnly); break;
    // LibraryView takes a number, not a flag: false becomes 0 and true becomes 2. EnterModelSystem
    // passes its purpose through the same parameter.
    case DiskSection: LibraryView(2 * drawOnly); break;
    default: break;
  }
}

// Makes the other work window current and exchanges what is kept per window: the section, the
// saved graph mode and the axis scaling. A new setting that belongs to a window must be swapped
// here too.
void SwapWindows() {
  if (WindowMode == 1) screen::DrawTitleBar(false);
  // 3 - n turns 1 into 2 and 2 into 1, so the current window must not be the key strip, window 3.
  const int other = 3 - screen::CurrentWindowNumber();
  screen::SelectWindow(other, true);
  std::swap(CurrentSection, OtherSection);
  // The sections are swapped already, so this tests the one coming into view.
  if (WindowMode == 2 && CurrentSection != GraphSection) {
    screen::FrameWindow();
    screen::SelectWindow(other, true);
  }
  std::swap(SavedGraphMode, OtherSavedGraphMode);
  std::swap(ScaledAxes, OtherScaledAxes);
  screen::DrawTitleBar(true);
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
      // A key that would make the section return at once is turned into a space, so the section
      // still opens. Another key stays in LastChar and LastScan.
      if (IsNavigationKey()) {
        LastChar = 32;
        KeyPending = false;
      }
      return false;
    }
    if (screen::IsRcMachine()) platform::Idle();
    else screen::WaitForKey(1);
  }
}

// ESC: back to the main menu after a yes.
bool LeaveWanted() {
  // The warning goes on row 4 before the question on row 2. AskLine is then told not to clear the
  // strip, which would wipe the warning.
  if (Unsaved) {
    const int previous = screen::CurrentWindowNumber();
    screen::SelectWindow(3, true);
    screen::ClearWindow(3);
    screen::WriteAt(3, 4, "ADVARSEL : Modellen er ikke gemt !", false, true);
    screen::SelectWindow(previous, true);
  }
  std::string answer;
  AskLine(answer, 3, 2, 3, "\x9dnsker du at vende tilbage til hovedmenuen ?", true, !Unsaved);
  // J or j means yes. Any other key means no, an extended key included, as its answer is a zero
  // character.
  return !answer.empty() && screen::UpCaseDanish(answer[0]) == 'J';
}

}  // namespace

void EnterModelSystem(int purpose) {
  if (purpose == 1) platform::ChangeDirectory(settings::ModelLibrary);
  SavedModelHead = SavedValuesHead = EmptyText;
  Compiled = ShowErrorsOnEntry = false;
  OtherSection = DiskSection;
  CurrentSection = ChoiceSection;
  WindowMode = 1;
  ScaledAxes = OtherScaledAxes = true;
  PlotPoints = false;
  CurrentCurve = 1;
  LastXLabelLength = LastLegendLength = 0;
  SplitLayout();
  // The strip takes the five lowest character rows. With cells 14 high and a last pixel row of 349
  // it runs from 280 to 349, which is 70 pixels.
  screen::DefineWindow(3, 0, screen::ScreenMaxX(), screen::ScreenMaxY() - 5 * screen::CellHeight + 1,
                       screen::ScreenMaxY());
  for (int n = 1; n <= 3; ++n)
    screen::SetGraphRange(n, platform::Real6::FromInt(0), platform::Real6::FromInt(10), platform::Real6::FromInt(0),
                          platform::Real6::FromInt(10));
  screen::SetWindowTitle(2, SectionNames[DiskSection]);
  // Window 2 gets its frame and the library first; window 1 is selected last, so that the loop
  // starts in it with the section menu.
  screen::SelectWindow(2, false);
  screen::FrameWindow();
  LibraryView(purpose);
  screen::DrawTitleBar(false);
  screen::SetWindowTitle(1, SectionNames[CurrentSection]);
  screen::SelectWindow(1, true);
  screen::FrameWindow();
  screen::SelectWindow(1, true);
  // The loop looks at the last key before any is read. A space is no command to it and makes it
  // draw the title bar as current.
  LastChar = 32;
  LastScan = 0;
  SavedGraphMode = OtherSavedGraphMode = 0;
  HelpShown = false;
  HelpKey = 0;
}

// The last key must be set before the call. A pass ends in RunSection, and the key the section
// returns with is handled at the top of the next pass.
void ModelSystemLoop(bool drawOnly) {
  bool skipHelpClose = false;
  for (;;) {
    // Help stays open for the key that belongs to it and for the one six scan codes lower: with
    // HelpKey at 110, scan codes 110 and 104 both keep it.
    if (!skipHelpClose && !(LastChar == 0 && (LastScan == HelpKey || LastScan + 6 == HelpKey))) CloseHelp();
    skipHelpClose = false;
    KeyPending = false;
    if (!drawOnly) {
      if (IsScan(ScanF12) || IsScan(ScanCtrlF2)) {
        ToggleWindowMode();
      } else if (IsScan(ScanAltF1) || IsScan(ScanAltF7)) {
        const bool keep = IsScan(ScanAltF7);
        const int s = CurrentSection;
        if ((s == 0 || s == 1 || s == 2 || s == 4 || s == 6) && WindowMode == 2 && (keep || HelpShown))
          screen::ClearWindow(0);
        // The section number becomes a one-digit extension, section 3 giving "hjaelp.3", so this
        // holds for sections 0 to 9.
        ShowHelp("hjaelp." + std::string(1, static_cast<char>('0' + CurrentSection)), keep);
      } else if (IsScan(ScanUp)) {
        // Adding 6 modulo 7 goes one section back without a negative remainder: 3 gives 2, and 0
        // gives 6. The 6 must remain SectionCount - 1.
        CurrentSection = (CurrentSection + 6) % SectionCount;
      } else if (IsScan(ScanDown)) {
        CurrentSection = (CurrentSection + 1) % SectionCount;
      } else if (IsScan(ScanHome)) {
        CurrentSection = ChoiceSection;
      } else if (IsScan(ScanLeft) || IsScan(ScanRight)) {
        SwapWindows();
      } else if (LastChar == KeyEsc) {
        if (LeaveWanted()) return;
      } else {
        // Not a key of the loop: it is marked as pending for the section called below.
        KeyPending = true;
      }
    }
    // Worked out before SectionWait, which may replace the last key. After a refused ESC or a help
    // key the section's contents stay on the screen.
    const bool keepContents = LastChar == KeyEsc || IsScan(ScanCtrlF1) || IsScan(ScanAltF1) || IsScan(ScanAltF7) ||
                              IsScan(ScanF11);
    const int window = screen::CurrentWindowNumber();
    screen::SetWindowTitle(window, SectionNames[static_cast<std::size_t>(CurrentSection)]);
    screen::SelectWindow(window, false);
    if (drawOnly || LastChar == 32) screen::DrawTitleBar(true);
    if (IsSectionStep()) {
      screen::DrawTitleBar(true);
      HelpKey = 0;
      if (SectionWait()) {
        // Straight on to the next step of the section title.
        skipHelpClose = true;
        continue;
      }
    }
    if (!keepContents) screen::ClearWindow(1);
    // The help and layout keys leave the section unchanged, so its key lines are not written
    // again.
    if (!(IsScan(ScanCtrlF2) || IsScan(ScanAltF1) || IsScan(ScanAltF7) || IsScan(ScanF12))) ShowKeyLines();
    RunSection(drawOnly);
    if (drawOnly) return;
  }
}

void SectionMenu(bool drawOnly) {
  screen::SetTextSize(1, 1);
  // Seven names need eight equal gaps: a height of 279 gives 35, and the names stand at 35, 70 and
  // on to 245.
  const int d = (screen::WindowHeight() + 1) / 8;
  for (int i = 0; i < SectionCount; ++i)
    screen::WriteTextAt(screen::WindowWidth() / 2, (i + 1) * d, SectionNames[static_cast<std::size_t>(i)]);
  screen::ResetTextStyle();
  if (drawOnly) return;
  // The order must follow the section numbers from 1: G is at position 2 and gives section 3. The
  // menu itself, section 0, has no letter.
  static constexpr std::string_view Letters = "MVGTSD";
  do {
    NextSectionKey();
    const std::size_t at = LastChar == 0 ? std::string_view::npos : Letters.find(screen::UpCaseDanish(static_cast<char>(LastChar)));
    CurrentSection = at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
  } while (!IsNavigationKey() && CurrentSection == 0);
  // The letter has done its work. A space in its place keeps it from reaching the new section as
  // input and has the loop redraw the title bar.
  if (CurrentSection > 0) LastChar = 32;
}

// Also brings the key lines back after AskLine has used the strip. CurrentSection indexes the
// table unchecked and must be below SectionCount.
void ShowKeyLines() {
  const int previous = screen::CurrentWindowNumber();
  screen::SelectWindow(3, true);
  screen::ClearWindow(0);
  for (const KeyLine& line : KeyLines[CurrentSection]) screen::WriteTextAt(line.x, line.y, line.text);
  screen::SelectWindow(previous, false);
}

// The current window stays current in both directions: the other one is selected first, and the
// current one last.
void ToggleWindowMode() {
  const int current = screen::CurrentWindowNumber();
  const int other = 3 - current;
  if (WindowMode == 1) {
    SingleLayout();
    screen::SelectWindow(other, false);
    screen::SelectWindow(current, false);
    screen::FrameWindow();
    WindowMode = 2;
  } else {
    SplitLayout();
    screen::SelectWindow(other, false);
    screen::FrameWindow();
    screen::DrawTitleBar(false);
    screen::SelectWindow(current, true);
    screen::FrameWindow();
    WindowMode = 1;
  }
  // The framing left the current window's title bar plain; it is the one
  // the user works in.
  screen::DrawTitleBar(true);
  screen::SelectWindow(current, true);
}

// Asks in the key strip and then selects the previous window again. The closing key goes to
// InputLastChar and InputLastScan, so the loop's own last key survives the question.
void AskLine(std::string& answer, int column, int row, int maxLength, std::string_view prompt, bool oneKey,
             bool clearFirst) {
  const int previous = screen::CurrentWindowNumber();
  screen::SelectWindow(3, true);
  if (clearFirst) screen::ClearWindow(0);
  screen::WriteAt(column, row, prompt, false, false);
  // One blank follows the prompt: column 3 and a prompt of 20 characters put the answer at 24.
  // This counts bytes, so the prompt must have one byte a character.
  const int answerColumn = column + static_cast<int>(prompt.size()) + 1;
  if (oneKey) {
    InputLastChar = screen::GetKey();
    // An extended key must not leave its scan code for the next reader.
    InputLastScan = InputLastChar == 0 ? screen::GetKey() : 0;
    answer.assign(1, static_cast<char>(InputLastChar));
    if (InputLastChar != 0) screen::WriteAt(answerColumn, row, answer, false, false);
  } else {
    // The caller's answer is offered as the starting text, cut to what the field can hold.
    if (static_cast<int>(answer.size()) > maxLength) answer.resize(static_cast<std::size_t>(maxLength));
    screen::LineField field{.text = answer,
                            .insertMode = InsertMode,
                            .changed = InputChanged,
                            .column = answerColumn,
                            .row = row,
                            .maxLength = maxLength,
                            .width = maxLength + 1,
                            .replaceOnFirstKey = true};
    // Enter and ESC both end the input, and the edited text is stored either way. A caller that
    // treats ESC as a refusal must look at InputLastChar.
    field.exitCharacters.set(KeyEnter);
    field.exitCharacters.set(KeyEsc);
    const screen::LineEditResult key = screen::EditLine(field);
    answer = field.text;
    InputCursor = field.cursor;
    InsertMode = field.insertMode;
    InputChanged = field.changed;
    InputLastChar = key.character;
    InputLastScan = key.scanCode;
  }
  screen::SelectWindow(previous, true);
}

// Sets Compiled on success but does not clear it on failure, so callers test it first. ModelStatus
// ends as 2 for errors in the texts and 3 when HeapOk fails.
void CompileModel() {
  ModelStatus = HasModel() ? 0 : 1;
  engine::ResetEngineForCompile();
  lang::CompileTexts(TextView(ValuesText), TextView(ModelText), ValuesErrors, ModelErrors);
  // The memory flag is read without setting it up again: HeapOk does that.
  if (screen::MemoryFlag != 0 && lang::NoErrors(ValuesErrors) && lang::NoErrors(ModelErrors)) {
    Compiled = true;
  } else {
    ModelStatus = screen::HeapOk() ? 2 : 3;
  }
}

// On false the caller must return to the loop at once, since GoToErrors has already stored where
// to go next. The table file is finished here because the caller does not reach its own end.
bool CompileForView() {
  if (!Compiled) CompileModel();
  if (Compiled) return true;
  GoToErrors();
  lang::FinishTableFile(engine::StepNumber - 1);
  return false;
}

void GoToErrors() {
  ShowErrorsOnEntry = true;
  // The list starts with a head element, so there is an error only if a second one follows. Errors
  // in the model text go before those in the values.
  const bool modelFaulty = ModelErrors && ModelErrors->next;
  const int target = modelFaulty ? ModelSection : ValuesSection;
  // If the faulty text is already in the other visible window, a made-up Left key has the loop
  // swap to it. Otherwise the text replaces the section in this window.
  if (target == OtherSection && WindowMode == 1) {
    LastChar = 0;
    LastScan = ScanLeft;
  } else {
    CurrentSection = target;
    LastChar = 32;
  }
}

}  // namespace vimra::workbench
