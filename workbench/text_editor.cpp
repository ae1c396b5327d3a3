#include "workbench/text_editor.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/display/display.h"
#include "screen/line_input.h"
#include "screen/low_level.h"
#include "screen/screen_state.h"
#include "screen/windows.h"
#include "settings/settings_file.h"
#include "workbench/clipboard_text.h"
#include "workbench/error_display.h"
#include "workbench/help_window.h"
#include "workbench/library_view.h"
#include "screen/messages.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"
#include "workbench/session.h"
#include "workbench/workbench_state.h"

namespace vimra::workbench {

namespace {

constexpr int StateLineLength = 26;

// F8 and F9 reach the model library: saving asks only for the name,
// loading asks whether to keep an unsaved model and then for the name, and
// either clears Unsaved when it succeeds.
void SaveModelAskingName() { ModelFileAction(FileAction::SaveAskingName); }
void LoadModelInteractively() { ModelFileAction(FileAction::LoadAskingName); }

// The editing keys for help lines 1, 3, ... 17 (the even ones stay empty),
// with the arrows and box pieces of code page 865.
constexpr std::array<std::string_view, 9> EditingKeyLines = {
    "  \x1b / \x1a   ryk mark\x9br en plads",
    "  \x18 / \x19   ryk mark\x9br en linje",
    "  \xc3 / \xb4   ryk mark\x9br 8 pladser",
    "  HOME    ryk mark\x9br til tekststart",
    "  END     ryk mark\x9br til tekstslut",
    "  \x11\xc4      slet tegn til venstre",
    "  DEL     slet p\x86 mark\x9brens plads",
    "  CTRL S  slet resten af linie",
    "  INS     overskriv / inds\x91t",
};
// The clipboard's keys follow on the same grid. CTRL INS fills the key
// column, so its description goes on the line below, in the column of the
// others.
constexpr std::string_view PasteKeyLine = "  CTRL V  inds\x91t udklipsholderen";
constexpr std::array<std::string_view, 2> CopyKeyLines = {
    "  CTRL INS",
    "          kopi\x82r hele teksten",
};

screen::KeySet LineExitCharacters() {
  screen::KeySet keys;
  for (std::uint8_t c : {KeyCtrlE, KeyBackspace, KeyEnter, KeyCtrlS, KeyCtrlV, KeyCtrlZ, KeyEsc}) keys.set(c);
  return keys;
}

// All extended keys from F1 to F12, the cursor keys among them: those the
// line editor does not use itself (an arrow at the edge of the line, Del at
// its end) come back here; and Ctrl-Ins.
screen::KeySet LineExitScanCodes() {
  screen::KeySet keys;
  for (std::size_t scan = ScanF1; scan <= ScanF12; ++scan) keys.set(scan);
  keys.set(ScanCtrlIns);
  return keys;
}

// The editing phase running, if any; its line may not be in the buffer yet,
// and while EditLine edits it, it is in that line field. Per process, as the
// exit and page hooks that take its line in: both point into the frame of
// the editor that runs.
EditorState* activeEditor = nullptr;
const screen::LineField* activeField = nullptr;

// The line, its cursor and change mark as the line field has them.
void TakeLine(EditorState& s, const screen::LineField& field) {
  s.lineText = field.text;
  s.cursor = field.cursor;
  s.changed = field.changed;
}

struct ActiveEditor {
  explicit ActiveEditor(EditorState& s) { activeEditor = &s; }
  ~ActiveEditor() { activeEditor = nullptr; }
  ActiveEditor(const ActiveEditor&) = delete;
  ActiveEditor& operator=(const ActiveEditor&) = delete;
};

// The buffer holds everything: storing the line now changes nothing. For
// the times the text changes under the line, before the next line is loaded.
void ForgetLine(EditorState& s) {
  s.lineText.clear();
  s.nextStart = s.lineStart;
}

bool IsKey(const EditorState& s, std::uint8_t scan) { return s.keyChar == 0 && s.keyScan == scan; }

bool IsAnimation(const EditorState& s) { return &s.text == &Session().model.Animation; }

// The section's help: the section digit of its text.
std::string_view SectionHelp(const EditorState& s) {
  if (IsAnimation(s)) return "hjaelp.7";
  return &s.text == &Session().model.ValuesText ? "hjaelp.2" : "hjaelp.1";
}

// A line is typed up to MaxLineLength characters. A longer one came from a
// file and is edited whole: under any smaller limit EditLine would cut it,
// and a full field would drop its last character for each one typed. The
// buffer is its bound.
int LineLimit(const EditorState& s) {
  return static_cast<int>(s.lineText.size()) > MaxLineLength ? TextSize : MaxLineLength;
}

int FullColumns() { return screen::WindowWidth() / screen::Screen().cellWidth; }

void SetColumns(EditorState& s) {
  s.columns = FullColumns();
  // In one window over the whole width the help window covers its right half.
  if (Session().help.HelpShown && Session().sections.WindowMode == 2) s.columns /= 2;
}

void WriteStateLine(std::string_view text) { screen::WriteTextAt(12, screen::WindowHeight() - 2, text); }

// A message takes the window's colour with it.
void ShowMessage(std::uint16_t code) {
  ErrorMessage(code);
  screen::SetForeground(settings::EditColour());
}

bool IsHelpTableKey(std::uint8_t scan) {
  switch (scan) {
    case ScanAltF1: case ScanAltF7: case ScanAltF3: case ScanAltF9: case ScanAltF4: case ScanAltF10:
      return true;
    default:
      return false;
  }
}

void BlankRightHalf(const EditorState& s) {
  const int full = FullColumns();
  const int half = full / 2;
  for (int row = 1; row <= s.rows; ++row) screen::WriteAt(half + 1, row, screen::Blanks(full - half), false, false);
}

// The help keys of both states; ShowHelp reads the key from LastScan.
// colour: the text's colour in the state the key came from.
void ShowEditorHelp(EditorState& s, std::uint8_t scan, int colour) {
  const bool keep = scan == ScanAltF7 || scan == ScanAltF9 || scan == ScanAltF10;
  if (keep && Session().sections.WindowMode == 2 && !Session().help.HelpShown) BlankRightHalf(s);
  switch (scan) {
    case ScanAltF1:
    case ScanAltF7: ShowHelp(SectionHelp(s), keep); break;
    case ScanAltF3: case ScanAltF9:
    {
      for (std::size_t i = 0; i < EditingKeyLines.size(); ++i) SetHelpLine(static_cast<int>(2 * i), EditingKeyLines[i]);
      // A screen too low for the grid's empty lines gets the clipboard's
      // keys on the lines in between.
      const int last = 2 * static_cast<int>(EditingKeyLines.size()) - 2;
      const int pitch = Session().startup.HelpWindowLines + 1 >= last + 6 ? 2 : 1;
      const int copy = last + 2 * pitch;
      SetHelpLine(last + pitch, PasteKeyLine);
      SetHelpLine(copy, CopyKeyLines[0]);
      SetHelpLine(copy + 1, CopyKeyLines[1]);
      ShowHelp(std::to_string(copy + 2), keep);
      break;
    }
    case ScanAltF4: case ScanAltF10:
      ShowHelp("operfunk.0", keep);
      break;
    default:
      return;
  }
  screen::SetForeground(colour);
  if (Session().sections.WindowMode == 2 && !Session().help.HelpShown) {
    SetColumns(s);
    ShowText(s, s.top);
  }
}

bool EndsViewing() {
  // Ctrl-Z starts the editing with what it undoes.
  if (Session().key.LastChar == KeyEsc || Session().key.LastChar == 'R' || Session().key.LastChar == 'r' ||
      Session().key.LastChar == KeyCtrlZ)
    return true;
  if (Session().key.LastChar != 0) return false;
  switch (Session().key.LastScan) {
    case ScanF7: case ScanF8: case ScanF9: case ScanHome: case ScanUp: case ScanLeft: case ScanRight: case ScanDown:
    case ScanCtrlF2: case ScanF12:
      return true;
    default:
      return false;
  }
}

// The viewing state's key wait, acting on the help keys. On entering the
// section a key typed while the model system waited for the section to
// open is still pending, and counts as typed here.
void WaitForCommand(EditorState& s, bool entering) {
  for (;;) {
    if (Session().model.ShowErrorsOnEntry) {
      Session().key.LastChar = 'R';
      Session().key.LastScan = 0;
      Session().model.ShowErrorsOnEntry = false;
    } else if (!(entering && Session().key.KeyPending)) {
      ReadCommandKey();
    }
    entering = false;
    Session().key.KeyPending = false;
    if (Session().key.LastChar == 0 && IsHelpTableKey(Session().key.LastScan)) {
      // A help that closes at the next key leaves that key in LastChar,
      // and it is not to be acted on.
      ShowEditorHelp(s, Session().key.LastScan, settings::TextColour());
      continue;
    }
    if (EndsViewing()) return;
  }
}

// The texts F7 deletes and recalls, with the saved head of each.
struct TextAndHead {
  TextBuffer& text;
  std::array<std::uint8_t, 3>& head;
};

std::array<TextAndHead, 3> DeletedTexts() {
  ModelRecord& model = Session().model;
  return {TextAndHead{model.ModelText, model.SavedModelHead}, TextAndHead{model.ValuesText, model.SavedValuesHead},
          TextAndHead{model.Animation, model.SavedAnimationHead}};
}

void DeleteOrRecall(EditorState& s) {
  if (HasModel() || HasAnimation()) {
    Session().model.ViewSettingsBackup = Session().viewSettings;
    ResetViewSettings();
    // Only the heads are overwritten: the rest of each text stays behind
    // the end mark, for the recall.
    for (const TextAndHead& t : DeletedTexts()) {
      std::copy_n(t.text.begin(), t.head.size(), t.head.begin());
      std::copy(EmptyText.begin(), EmptyText.end(), t.text.begin());
    }
    Session().model.ModelStatus = screen::NoModel;
  } else {
    Session().viewSettings = Session().model.ViewSettingsBackup;
    for (const TextAndHead& t : DeletedTexts()) std::copy(t.head.begin(), t.head.end(), t.text.begin());
    Session().model.ModelStatus = HasModel() ? screen::NoMessage : screen::NoModel;
  }
  // From the animation text's editor as well, whose edits leave the model
  // compiled.
  Session().model.Compiled = false;
  s.line = 1;
  s.lineStart = 1;
  s.cursor = 0;
  ForgetLine(s);
  s.changed = true;
  Session().model.ModelName.clear();
  ShowText(s, 1);
}

// The clipboard's text at the cursor. What had no form in code page 865 and
// what did not fit are told, in one message.
void Paste(EditorState& s) {
  std::string clipboard;
  if (!platform::display::GetClipboardText(clipboard) || clipboard.empty()) {
    screen::Bell();
    return;
  }
  const int firstLine = s.line;
  const int column = std::clamp(s.cursor, 0, static_cast<int>(s.lineText.size()));
  const PastedText paste = TextFromClipboard(clipboard, column);
  const PasteOutcome outcome = PasteLines(s, paste.lines, paste.replaced, paste.endsWithLineEnd);
  if (outcome.pasted) {
    ShowText(s, firstLine);
    if (s.line > s.top + s.rows - 1) ShowText(s, s.line);
  }
  const bool cut = outcome.cut || paste.incomplete;
  if (outcome.replaced > 0) {
    const std::string count = " " + std::to_string(outcome.replaced) + " tegn";
    screen::MessageText message;
    if (cut) message = {screen::ErrorMessageText(screen::TextTooLong).first, count + " er sat ind som \"?\"."};
    else message = {count + " findes ikke i tegns\x91ttet -", " de er sat ind som \"?\"."};
    ShowMessageText(message);
    screen::SetForeground(settings::EditColour());
  } else if (cut) {
    ShowMessage(screen::TextTooLong);
  } else if (!outcome.pasted) {
    screen::Bell();
  }
}

void Undo(EditorState& s) {
  if (!UndoEdit(s)) {
    screen::Bell();
    return;
  }
  ShowText(s, s.line < s.top || s.line > s.top + s.rows - 1 ? s.line : s.top);
}

void Copy(EditorState& s) {
  StoreLine(s);
  if (!platform::display::SetClipboardText(ClipboardFromText(s.text))) screen::Bell();
}

// A text saved or loaded is no longer a changed one.
void AfterSaveOrLoad(EditorState& s) {
  if (!Session().model.Unsaved && s.changed) {
    Session().model.Compiled = false;
    s.changed = false;
  }
}

// Acts on the key that ended a line input (or started the phase). True
// when the same line goes on being edited where it stood, its field
// scrolled as before.
bool ActOnKey(EditorState& s) {
  const std::uint8_t c = s.keyChar;
  if (c == KeyCtrlS || IsKey(s, ScanDel)) {
    // On a line that is not empty, Ctrl-S only cut its rest (in EditLine).
    if (c == KeyCtrlS && !s.lineText.empty()) return true;
    switch (JoinNextLine(s)) {
      case JoinResult::Joined: ShowText(s, s.line); break;
      case JoinResult::TooLong: ShowMessage(screen::JoinBelowTooLong); break;
      case JoinResult::NoLine: break;
    }
    return true;
  }
  if (c == KeyCtrlE || IsKey(s, ScanEnd)) {
    bool cut = false;
    GoToTextEnd(s, cut);
    if (cut) ShowMessage(screen::TextTooLong);
    ShowText(s, s.line);
    return false;
  }
  if (c == KeyEnter) {
    if (Session().input.insertMode) {
      SplitLine(s);
      ShowText(s, s.line);
    }
    s.cursor = 0;
    return false;
  }
  if (c == KeyBackspace) {
    switch (JoinPreviousLine(s)) {
      case JoinResult::Joined: ShowText(s, s.line); return false;
      case JoinResult::TooLong: ShowMessage(screen::JoinAboveTooLong); return true;
      case JoinResult::NoLine: return true;
    }
  }
  if (c == KeyCtrlV) {
    Paste(s);
    return false;
  }
  if (c == KeyCtrlZ) {
    Undo(s);
    return false;
  }
  if (c != 0) return true;
  switch (s.keyScan) {
    case ScanCtrlIns:
      Copy(s);
      return true;
    case ScanHome:
      s.line = 1;
      s.cursor = 0;
      s.lineStart = 1;
      if (s.top > 1) ShowText(s, 1);
      return false;
    case ScanF7:
      // Deleting or recalling changes both texts and the variable choice;
      // F7 again is its undoing.
      DeleteOrRecall(s);
      StartUndoHistory(s);
      return false;
    case ScanF8:
      Session().model.Unsaved = Session().model.Unsaved || s.changed;
      SaveModelAskingName();
      AfterSaveOrLoad(s);
      return false;
    case ScanF9:
      Session().model.Unsaved = Session().model.Unsaved || s.changed;
      ForgetLine(s);
      LoadModelInteractively();
      s.top = 1;
      AfterSaveOrLoad(s);
      // A model loaded is where undoing stops.
      if (s.text != s.history.shown) StartUndoHistory(s);
      return false;
    default:
      if (IsHelpTableKey(s.keyScan)) ShowEditorHelp(s, s.keyScan, settings::EditColour());
      return true;
  }
}

// Where the cursor goes once a line is left.
void MoveAfterLine(EditorState& s) {
  if (IsKey(s, ScanUp) || IsKey(s, ScanLeft)) {
    if (s.line <= 1 || s.lineStart <= 1) {
      bool cut = false;
      const int end = TextEnd(s.text, cut);
      if (cut) ShowMessage(screen::TextTooLong);
      s.lineStart = LineStart(s.text, end - 1);
      s.line = CountLines(s);
      ShowText(s, s.line);
    } else {
      --s.line;
      s.lineStart = LineStart(s.text, s.lineStart - 3);
      if (s.line < s.top) ShowText(s, s.line);
    }
    // EditLine puts the cursor back at the end of the line.
    if (IsKey(s, ScanLeft)) s.cursor = TextSize;
  } else if (s.keyChar == KeyEnter || IsKey(s, ScanRight) || IsKey(s, ScanDown)) {
    // The empty line after the text is the last one there is: the cursor
    // stays on it rather than counting lines that the text does not have.
    if (!IsAfterText(s)) {
      ++s.line;
      if (s.line > s.top + s.rows - 1) ShowText(s, s.line);
      s.lineStart = s.nextStart;
    }
    if (IsKey(s, ScanRight)) s.cursor = 0;
  }
}

bool EndsPhase(const EditorState& s) { return s.keyChar == KeyEsc || IsKey(s, ScanF8) || IsKey(s, ScanF9); }

// From line 1 at its start, unless a place in the text is given (a line
// and the cursor in it) that the text has.
void EditingPhase(EditorState& s, int line = 1, int cursor = 0) {
  const ActiveEditor active(s);
  const int start = FindLine(s.text, line);
  s.line = start == 0 ? 1 : line;
  s.lineStart = start == 0 ? 1 : start;
  s.cursor = start == 0 ? 0 : cursor;
  ForgetLine(s);
  s.keyChar = Session().key.LastChar;
  s.keyScan = Session().key.LastScan;
  if (!IsKey(s, ScanF8) && !IsKey(s, ScanF9)) {
    WriteStateLine("ESC : Forlad redigeringen.");
    screen::SetForeground(settings::EditColour());
    ShowText(s, 1);
    if (s.line > s.top + s.rows - 1) ShowText(s, s.line);
  }
  ActOnKey(s);
  while (!EndsPhase(s)) {
    LoadLine(s);
    // A text that had lost its end may have put the line elsewhere.
    if (const int counted = CountLines(s); counted != s.line) {
      s.line = counted;
      ShowText(s, s.line);
    }
    bool sameField = false;
    do {
      // What the key before did to the text is one edit, and so below is
      // what was typed on the line.
      RecordEdit(s);
      SetColumns(s);
      screen::LineField field{.text = s.lineText,
                              .cursor = s.cursor,
                              .insertMode = Session().input.insertMode,
                              .changed = s.changed,
                              .row = s.line - s.top + 1,
                              .maxLength = LineLimit(s),
                              .width = s.columns,
                              .keepScroll = sameField,
                              .exitCharacters = LineExitCharacters(),
                              .exitScanCodes = LineExitScanCodes()};
      activeField = &field;
      const screen::LineEditResult key = screen::EditLine(field);
      activeField = nullptr;
      TakeLine(s, field);
      RecordEdit(s);
      Session().input.insertMode = field.insertMode;
      s.keyChar = Session().key.LastChar = key.character;
      s.keyScan = Session().key.LastScan = key.scanCode;
      if (IsLineExit(s.keyChar, s.keyScan) || s.keyChar == KeyCtrlE || IsKey(s, ScanEnd)) StoreLine(s);
      sameField = ActOnKey(s);
    } while (!IsLineExit(s.keyChar, s.keyScan));
    MoveAfterLine(s);
  }
}

// The animation text is checked as its editing is left with ESC, once for
// each text: with errors they are shown as the model's are, and the editing
// goes on at the first, until ESC comes again on the same text. checked: the
// text the last check saw; errorsShown: whether the error window is this
// check's.
void EditAnimation(EditorState& s, std::string& checked, bool& errorsShown) {
  int line = 1;
  int cursor = 0;
  for (;;) {
    EditingPhase(s, line, cursor);
    if (s.keyChar != KeyEsc) return;
    std::string text = PlainText(s.text);
    if (text == checked) return;
    checked = std::move(text);
    const std::vector<lang::AnimationError> errors = CheckAnimation();
    if (errors.empty()) {
      if (errorsShown) CloseHelp();
      errorsShown = false;
      return;
    }
    ShowAnimationErrors(errors);
    errorsShown = true;
    line = errors.front().line;
    cursor = errors.front().column - 1;
    // As the editor is entered to the model's errors.
    Session().key.LastChar = 'R';
    Session().key.LastScan = 0;
  }
}

}  // namespace

bool IsLineExit(std::uint8_t character, std::uint8_t scanCode) {
  if (character == KeyEnter || character == KeyEsc) return true;
  if (character != 0) return false;
  switch (scanCode) {
    case ScanF7: case ScanF8: case ScanF9: case ScanHome: case ScanUp: case ScanLeft: case ScanRight: case ScanDown:
      return true;
    default:
      return false;
  }
}

bool StoreEditedLine() {
  if (activeEditor == nullptr) return false;
  if (activeField != nullptr) TakeLine(*activeEditor, *activeField);
  StoreLine(*activeEditor);
  return activeEditor->changed;
}

void ShowText(EditorState& s, int n) {
  n = std::max(n, 1);
  if (n > s.top + s.rows - 1) {
    s.top = n - s.rows + 1;
    n = s.top;
  }
  if (n < s.top) s.top = n;
  const int firstRow = n - s.top + 1;
  screen::FillBox(screen::Screen().cellWidth, (firstRow - 1) * screen::Screen().cellHeight,
                  (s.columns + 1) * screen::Screen().cellWidth, s.rows * screen::Screen().cellHeight);
  const std::size_t shown = static_cast<std::size_t>(std::max(s.columns, 0));
  for (int row = firstRow; row <= s.rows; ++row) {
    const int start = FindLine(s.text, s.top + row - 1);
    if (start == 0) break;
    screen::WriteAt(1, row, LineAt(s.text, start).substr(0, shown), false, false);
  }
}

void TextEditor(TextBuffer& text, bool drawOnly) {
  if (Session().model.ShowErrorsOnEntry) ErrorMessage(Session().model.ModelStatus);
  EditorState s{text};
  s.rows = std::max((screen::WindowHeight() - 12) / screen::Screen().cellHeight, 1);
  SetColumns(s);
  screen::SetForeground(settings::TextColour());
  ShowText(s, 1);
  if (drawOnly) return;
  StartUndoHistory(s);
  WriteStateLine("R : Rediger.");
  WaitForCommand(s, true);
  std::string checked;
  bool errorsShown = false;
  while (!IsNavigationKey()) {
    // The model compiled stays compiled while its animation is edited.
    if (IsAnimation(s)) {
      EditAnimation(s, checked, errorsShown);
      if (s.changed) Session().model.Unsaved = true;
    } else {
      EditingPhase(s);
      if (s.changed) {
        Session().model.Unsaved = true;
        Session().model.Compiled = false;
      }
      Session().model.ModelStatus = HasModel() ? screen::NoMessage : screen::NoModel;
    }
    screen::SetForeground(settings::TextColour());
    WriteStateLine("R : Genoptag redigering.  ");
    SetColumns(s);
    ShowText(s, s.top);
    WaitForCommand(s, false);
  }
  WriteStateLine(screen::Blanks(StateLineLength));
}

}  // namespace vimra::workbench
