/*
 * Serves the sections with the key strip, questions to the user, compiling on demand and the turn
 * to a faulty text. The functions pass their outcomes through the shared Session(): Compiled,
 * ModelStatus, the two error lists and the last key. CheckAnimation and CompileForView compile
 * only while Compiled is false. CompileForView hands a failure to GoToErrors, which picks the
 * section from the lists CompileModel has just filled.
 */
#include "workbench/model_services.h"

#include "engine/model_run.h"
#include "lang/statements.h"
#include "platform/heap.h"
#include "lang/table_files.h"
#include "screen/keyboard.h"
#include "screen/line_input.h"
#include "screen/screen_state.h"
#include "screen/windows.h"
#include "settings/graphics_startup.h"
#include "settings/settings_file.h"
#include "views/graph_drawing.h"
#include "screen/messages.h"
#include "workbench/animation_view.h"
#include "workbench/model_state.h"
#include "workbench/session.h"
#include "workbench/workbench_state.h"

namespace vimra::workbench {

// Indexed by SectionNumber, so the order must follow that enum; so must the rows of KeyLines,
// which ShowKeyLines picks by CurrentSection.
const std::array<std::string_view, SectionCount> SectionNames = {
    "VALG", "MODEL", "V\x92RDIER", views::GraphTitle, "TABEL", "STATUS", "DISK", "ANIMATION"};

namespace {

struct KeyLine {
  int x, y;
  const char* text;
};

// A browser keeps Print Screen and Alt-F4 to itself: there the strips name
// the page's button and Alt-F10, which do the same.
#ifdef __EMSCRIPTEN__
constexpr const char* MenuKeyLine = "Tast f\x9brste bogstav for valg.  Knappen Udskriv sk\x91rmen : til printer.";
constexpr const char* EditingKeyLine = "Alt-F3/F9 : Redigerings-hj\x91lp.     Alt-F10 : Vis VimraII funktioner/operatorer.";
#else
constexpr const char* MenuKeyLine = "Tast f\x9brste bogstav for valg.    PrtSc : Overf\x9br sk\x91rm til printer.";
constexpr const char* EditingKeyLine = "Alt-F3/F9 : Redigerings-hj\x91lp. Alt-F4/F10 : Vis VimraII funktioner/operatorer.";
#endif

// Two lines a section, at pixel positions of the key strip. Each Alt-F key
// of help is named with its twin (the one that keeps the help open), for
// desktops that take one of them for themselves.
const KeyLine KeyLines[SectionCount][2] = {
    {{16, 12, MenuKeyLine},
     {16, 28, "Alt-F1/F7 : Hj\x91lp (overalt) - fjernes igen ved n\x91ste taste-tryk."}},
    {{40, 12, "F8 : Gem model.      F9 : Hent model.     F7 : Slet/genkald model."},
     {8, 28, EditingKeyLine}},
    {{40, 12, "F8 : Gem model.      F9 : Hent model.     F7 : Slet/genkald model."},
     {8, 28, EditingKeyLine}},
    {{8, 12, "F1 : Tegn grafer.   F3 : V\x91lg min og max for x-aksen.       F2 : V\x91lg variable."},
     {8, 28, "F7 : Slet grafer.   F4 : V\x91lg min og max for y-akserne.     Alt-F2/F8 : Hj\x91lp."}},
    {{40, 12, "F1 : Skriv tabel.              F7 : Slet tabel."}, {40, 28, "F2 : V\x91lg variable."}},
    {{16, 12, "F1    : V\x91lg farver for grafer.           F3 / F4 : \"Rediger\" min og max."},
     {16, 28, "F2    : V\x91lg variable."}},
    {{24, 12, "F8 : Gem model.        F7 : Slet model.           F2  : V\x91lg bibliotek."},
     {24, 28, "F9 : Hent model.  Ctrl-F1 : Vis en model.         F10 : Vis katalog."}},
    {{40, 12, "F8 : Gem model.      F9 : Hent model.     F7 : Slet/genkald model."},
     {8, 28, EditingKeyLine}},
};

}  // namespace

void ResetViewSettings() {
  views::ResetViewSettings(Session().viewSettings);
  Session().sections.CurrentCurve = 1;
}

void ShowKeyLines() {
  const int previous = screen::CurrentWindowNumber();
  screen::SelectWindow(3, true);
  screen::ClearWindow(0);
  for (const KeyLine& line : KeyLines[Session().sections.CurrentSection])
    screen::WriteTextAt(line.x, line.y, line.text);
  screen::SelectWindow(previous, false);
}

void AskLine(std::string& answer, int column, int row, int maxLength, std::string_view prompt, bool oneKey,
             bool clearFirst) {
  const int previous = screen::CurrentWindowNumber();
  screen::SelectWindow(3, true);
  if (clearFirst) screen::ClearWindow(0);
  screen::WriteAt(column, row, prompt, false, false);
  // The prompt's byte count serves as its width, which holds for text with one byte a character: a
  // prompt of 10 at column 2 puts the answer at column 13.
  const int answerColumn = column + static_cast<int>(prompt.size()) + 1;
  if (oneKey) {
    Session().input.lastChar = screen::GetKey();
    // An extended key must not leave its scan code for the next reader.
    Session().input.lastScan = Session().input.lastChar == 0 ? screen::GetKey() : 0;
    // For an extended key the answer becomes a single zero character, which is not drawn; lastScan
    // then tells which key it was.
    answer.assign(1, static_cast<char>(Session().input.lastChar));
    if (Session().input.lastChar != 0) screen::WriteAt(answerColumn, row, answer, false, false);
  } else {
    if (static_cast<int>(answer.size()) > maxLength) answer.resize(static_cast<std::size_t>(maxLength));
    screen::LineField field{.text = answer,
                            .insertMode = Session().input.insertMode,
                            .changed = Session().input.changed,
                            .column = answerColumn,
                            .row = row,
                            .maxLength = maxLength,
                            .width = maxLength + 1,
                            .replaceOnFirstKey = true};
    // Enter and Esc both end the edit, and after either the answer is set from the field, so a
    // caller that lets Esc cancel must look at lastChar.
    field.exitCharacters.set(KeyEnter);
    field.exitCharacters.set(KeyEsc);
    const screen::LineEditResult key = screen::EditLine(field);
    answer = field.text;
    Session().input.cursor = field.cursor;
    Session().input.insertMode = field.insertMode;
    Session().input.changed = field.changed;
    Session().input.lastChar = key.character;
    Session().input.lastScan = key.scanCode;
  }
  screen::SelectWindow(previous, true);
}

void CompileModel() {
  // A usable compile leaves this status standing, and a failed one replaces it below. Two empty
  // texts are still compiled, with NoModel as the starting status.
  Session().model.ModelStatus = HasModel() ? screen::NoMessage : screen::NoModel;
  engine::ModelRun& run = TheRun();
  run.model.options = settings::ModelOptions();
  // A method the adjust panel chose holds for the compiled text it was chosen for.
  engine::OverrideMethod(run, std::nullopt);
  const engine::CompileResult result =
      engine::CompileModel(run, TextView(Session().model.ValuesText), TextView(Session().model.ModelText));
  Session().model.ValuesErrors = result.lists.values;
  Session().model.ModelErrors = result.lists.model;
  ForgetCompiledAnimation();
  // Compiled is raised here but not lowered; CheckAnimation and CompileForView come with it false,
  // so afterwards it tells whether this compile succeeded.
  if (result.usable) Session().model.Compiled = true;
  else Session().model.ModelStatus = result.memoryShort ? screen::MemoryShort : screen::CompileErrorList;
}

std::vector<lang::AnimationError> CheckAnimation() {
  if (!HasAnimation() || !HasModel()) return {};
  if (!Session().model.Compiled) {
    // A model with errors keeps what it said before; its own errors come
    // first, where they always do.
    const std::uint16_t status = Session().model.ModelStatus;
    CompileModel();
    if (!Session().model.Compiled) {
      Session().model.ModelStatus = status;
      return {};
    }
  }
  // A check leaves the arena as it found it, its memory flag too: GRAF
  // reads that flag for its own requests.
  platform::Arena& arena = TheRun().model.arena;
  // The mark is taken after the model's own compile, so the release drops only what the
  // animation's compile adds. Taken before CompileModel, it would also free what that compile put
  // in the arena while Compiled still said the model was ready.
  const platform::HeapMark mark = platform::HeapGetMark(arena);
  const std::uint8_t flag = arena.memoryFlag;
  lang::AnimationText animation =
      lang::CompileAnimation(TheRun().model, TextView(Session().model.Animation), settings::ColourNumber);
  platform::HeapRelease(arena, mark);
  arena.memoryFlag = flag;
  return std::move(animation.errors);
}

bool WriteConstantsIntoValues(const std::vector<analysis::NewConstant>& constants) {
  const std::string text =
      analysis::RewriteConstants(PlainText(Session().model.ValuesText), constants) + "\x1a";
  // The size counted includes the end mark, so a text that exactly fills the buffer passes and one
  // byte more is refused. The test must come before SetText, which would cut a long text instead
  // of refusing it.
  if (text.size() > lang::TextBufferSize) return false;
  SetText(Session().model.ValuesText, text);
  return true;
}

bool CompileForView() {
  if (!Session().model.Compiled) CompileModel();
  if (Session().model.Compiled) return true;
  GoToErrors();
  engine::FinishTableFile(TheRun(), TheRun().stepNumber - 1);
  return false;
}

void GoToErrors() {
  Session().model.ShowErrorsOnEntry = true;
  // A list holds errors only when its first node has a successor. If both texts have errors MODEL
  // is shown first; if MODEL has none the target is VÆRDIER, even when the compile failed for lack
  // of memory.
  const bool modelFaulty = Session().model.ModelErrors && Session().model.ModelErrors->next;
  const int target = modelFaulty ? ModelSection : ValuesSection;
  // When the target already stands in the other of two windows, the section loop is given a Left
  // arrow, an extended key with character 0, to go there. Setting CurrentSection instead would
  // give both windows the same section.
  if (target == Session().sections.OtherSection && Session().sections.WindowMode == 1) {
    Session().key.LastChar = 0;
    Session().key.LastScan = ScanLeft;
  } else {
    Session().sections.CurrentSection = target;
    Session().key.LastChar = KeySpace;
  }
}

}  // namespace vimra::workbench
