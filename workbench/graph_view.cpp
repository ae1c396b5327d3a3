#include "workbench/graph_view.h"

#include <string>

#include "engine/step_driver.h"
#include "platform/danish_case.h"
#include "platform/heap.h"
#include "screen/keyboard.h"
#include "screen/pace.h"
#include "screen/screen_state.h"
#include "screen/windows.h"
#include "settings/graphics_startup.h"
#include "settings/settings_file.h"
#include "views/graph_drawing.h"
#include "workbench/adjust_panel.h"
#include "workbench/animation_view.h"
#include "workbench/data_overlay.h"
#include "workbench/error_display.h"
#include "workbench/fit_dialog.h"
#include "workbench/help_window.h"
#include "workbench/kept_runs.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"
#include "workbench/run_legend.h"
#include "workbench/run_gif.h"
#include "workbench/run_pace.h"
#include "workbench/session.h"
#include "workbench/value_cursor.h"
#include "workbench/variable_choice.h"
#include "workbench/workbench_state.h"

namespace vimra::workbench {

namespace {

constexpr int DemonstrationSteps = 150;
constexpr int StatusRow = 5;

views::Graph TheGraph() {
  const SectionsRecord& sections = Session().sections;
  return {TheRun(),
          Session().viewSettings,
          {sections.ScaledAxes, sections.PlotPoints, sections.CurrentCurve, sections.WindowMode, 0, GraphHidden()},
          Session().graph.drawing,
          Session().model.ModelStatus,
          {StartDataTally, TallyDataStep, ForgetKeptRuns, KeepDrawnStep},
          TextView(Session().model.ValuesText)};
}

void WriteStatus(int column, std::string_view text, bool inverse) {
  screen::WriteAt(column, StatusRow, text, false, inverse);
}

bool IsKey(std::uint8_t character, std::uint8_t scan, std::uint8_t wanted) { return character == 0 && scan == wanted; }

bool LeavesGraph(std::uint8_t character, std::uint8_t scan) {
  if (character == KeyEsc) return true;
  if (character != 0) return false;
  switch (scan) {
    case ScanHome: case ScanUp: case ScanLeft: case ScanRight: case ScanDown: case ScanCtrlF2: case ScanF12:
    case ScanAltA:  // to the animation text, which the model system opens
      return true;
    default:
      return false;
  }
}

// H during a drawing: one of the events, or ESC for none.
void ChooseEvent() {
  GraphStatusLine(GraphStatus::EventChoice);
  do {
    ReadCommandKey();
  } while (!(Session().key.LastChar >= '0' && Session().key.LastChar <= '9') && Session().key.LastChar != KeyEsc);
  if (Session().key.LastChar != KeyEsc)
    engine::ActivateEvent(TheRun(), Session().key.LastChar - '0', Session().model.ModelStatus);
  GraphStatusLine(GraphStatus::Drawing);
  ShowPace();
}

void ShowDrawingHelp(bool keep) {
  ClearHelpLines();
  SetHelpLine(1, " F5 Skift mellem punkt- og linie-");
  SetHelpLine(2, std::string("    tegning  (aktuelt: ") + (Session().sections.PlotPoints ? "punkter)." : "linjer)."));
  SetHelpLine(4, " F6 Skift mellem skalerede og");
  SetHelpLine(5, "    uskalerede akser");
  SetHelpLine(6,
              std::string("             (aktuelt: ") + (Session().sections.ScaledAxes ? "skaleret)." : "uskaleret)."));
  SetHelpLine(8, " F8 Hent m\x86lte data fra en fil, eller");
  SetHelpLine(9, "    skjul dem.  Ctrl-V : Hent dem fra");
  SetHelpLine(10, "    udklipsholderen.");
  SetHelpLine(11, " F10 Tilpas konstanter til dataene.");
  SetHelpLine(12, " F9 Just\x82r DT, metode og konstanter;");
  SetHelpLine(13, "    grafen tegnes straks igen.");
  SetHelpLine(14, " Ctrl-F9 Vis/skjul forklaringen.");
  SetHelpLine(15, " F11 Afl\x91s v\x91rdier p\x86 grafen.");
  SetHelpLine(16, " Ctrl-G Gem animationen som GIF.");
  // Named for a model with an animation text; VALG's A begins one.
  int line = 17;
  if (HasAnimation()) SetHelpLine(line++, " Alt-A Ret animationsteksten.");
  ShowHelp(std::to_string(AddAnimationHelp(line)), keep);
}

// The picture kept when the section was left, put back. With one window
// over the whole width it was kept as the two halves of the two windows.
void RestorePicture() {
  const screen::WindowRecord entered = screen::Screen().currentWindow;
  const int current = screen::CurrentWindowNumber();
  screen::RestoreWindowArea(current);
  if (Session().sections.WindowMode == 2) screen::RestoreWindowArea(3 - current);
  // The images bring back the pixels; the window is the one the section
  // opened in, with the axes margin the picture was drawn with.
  screen::Screen().currentWindow = entered;
  if (Session().sections.ScaledAxes) screen::ApplyAxesMargin();
  screen::UseWindowViewport();
}

void KeepPicture() {
  const int current = screen::CurrentWindowNumber();
  bool saved = false;
  if (Session().sections.WindowMode == 2) {
    const int other = 3 - current;
    const screen::WindowRecord whole = screen::Screen().currentWindow;
    settings::SplitLayout();
    screen::SelectWindow(current, false);
    bool half = false;
    screen::SaveWindowArea(current, half);
    // The other window's image slot now holds a half of this picture.
    Session().sections.OtherSavedGraphMode = 0;
    bool otherHalf = false;
    screen::SelectWindow(other, false);
    screen::SaveWindowArea(other, otherHalf);
    // Back over the whole width, the window as the picture left it.
    settings::SingleLayout();
    screen::SelectWindow(current, false);
    screen::Screen().currentWindow = whole;
    screen::SelectWindow(current, true);
    saved = half && otherHalf;
  } else {
    screen::SaveWindowArea(current, saved);
  }
  const bool memory = platform::HeapOk(TheRun().model.arena);
  Session().sections.SavedGraphMode = saved && memory ? Session().sections.WindowMode : 0;
}

// The data's questions wrote the strip's key lines: its last row again.
void DataKeyDone() { GraphStatusLine(Session().graph.canResume ? GraphStatus::ResumeHint : GraphStatus::KeyLines); }

void Act(std::uint8_t character, std::uint8_t scan) {
  if (character == ' ') {
    if (Session().graph.canResume) DrawingLoop();
    return;
  }
  // The resume hint leaves no room for the pace: the keys act where it is
  // shown.
  if (!Session().graph.canResume && TakeIdlePaceKey(character)) return;
  if (character == KeyCtrlV) {
    PasteData();
    DataKeyDone();
  }
  if (character == KeyCtrlG) WriteRunGif();
  if (character != 0) return;
  switch (scan) {
    case ScanAltF1: case ScanAltF7:
      ShowHelp("HJAELP.3", scan == ScanAltF7);
      break;
    case ScanAltF2: case ScanAltF8:
      ShowDrawingHelp(scan == ScanAltF8);
      break;
    case ScanF1:
      if (Session().viewSettings.xName.Empty()) {
        ErrorMessage(screen::NoAbscissa);
      } else {
        BeginKeptRun();
        StartDrawing();
        DrawingLoop(1);
      }
      break;
    case ScanF2:
      Session().input.changed = false;
      ChooseVariables("koordinat");
      // Every chosen curve has a scale of its own on the readable axes.
      if (Session().input.changed && settings::Settings().readableGraphs) RedrawAxes(false);
      ShowAxisLabels();
      if (Session().input.changed) Session().graph.canResume = false;
      break;
    case ScanF3:
      if (EditRange(Session().viewSettings.xMin, Session().viewSettings.xMax, Session().viewSettings.xName.View())) {
        Session().graph.canResume = false;
        RedrawAxes(true);
      }
      break;
    case ScanF4:
      for (int curve = 1; curve <= 3; ++curve) {
        const std::size_t i = static_cast<std::size_t>(curve - 1);
        if (Session().viewSettings.yNames[i].Empty()) continue;
        if (EditRange(Session().viewSettings.yMin[i], Session().viewSettings.yMax[i],
                      Session().viewSettings.yNames[i].View())) {
          Session().graph.canResume = false;
          if (curve == Session().sections.CurrentCurve || settings::Settings().readableGraphs) RedrawAxes(true);
        }
      }
      break;
    case ScanF5: Session().sections.PlotPoints = !Session().sections.PlotPoints; break;
    case ScanF6:
      Session().sections.ScaledAxes = !Session().sections.ScaledAxes;
      RedrawAxes(true);
      break;
    case ScanF7:
      ClearGraph();
      Session().graph.canResume = false;
      break;
    case ScanF9:
      if (Session().viewSettings.xName.Empty()) ErrorMessage(screen::NoAbscissa);
      else AdjustPanel();
      break;
    case ScanCtrlF9:
      ToggleRunLegend();
      break;
    case ScanF11:
      ValueCursor();
      break;
    case ScanF8:
      if (DataFileKey()) RedrawAxes(true);
      DataKeyDone();
      break;
    case ScanF10:
      if (FitDialog()) Session().graph.canResume = false;
      DataKeyDone();
      break;
    case ScanCtrlLeft: case ScanCtrlRight:
      Session().sections.CurrentCurve = NextCurve(Session().sections.CurrentCurve, scan == ScanCtrlRight);
      RedrawAxes(false);
      break;
    default:
      break;
  }
}

// The drawing-state line after a key: the hint to resume stays only while
// a drawing can be resumed. A drawing that has just run leaves LastChar at
// SPACE, so that the line it ended with stays.
void UpdateStatusLine(std::uint8_t character, std::uint8_t scan) {
  if (IsKey(character, scan, ScanF2) || IsKey(character, scan, ScanF3) || IsKey(character, scan, ScanF4)) {
    GraphStatusLine(Session().graph.canResume ? GraphStatus::ResumeHint : GraphStatus::KeyLines);
  } else if (IsKey(character, scan, ScanCtrlF2) || IsKey(character, scan, ScanF12) ||
             (!Session().graph.canResume && Session().key.LastChar != ' ')) {
    GraphStatusLine(GraphStatus::NoHint);
  }
}

void GraphKeys() {
  for (;;) {
    NextSectionKey();
    // The actions read keys of their own; the key of this pass is kept.
    const std::uint8_t character = Session().key.LastChar;
    const std::uint8_t scan = Session().key.LastScan;
    if (AnimationKey(character, scan)) continue;
    const bool drawsOverAll = character == ' ' || IsKey(character, scan, ScanF1) || IsKey(character, scan, ScanF6) ||
                              IsKey(character, scan, ScanF7);
    // The help covers the right half of a window over the whole width.
    if (drawsOverAll && Session().help.HelpShown && Session().sections.WindowMode == 2) CloseHelp();
    const bool leave = LeavesGraph(character, scan);
    if (!leave) Act(character, scan);
    UpdateStatusLine(character, scan);
    if (!leave && !GraphHidden()) DrawDataPoints();
    // A drawing that has just run wrote the strip itself.
    if (!leave && Session().key.LastChar != ' ') RestoreDeviation(Session().graph.canResume);
    if (leave) return;
  }
}

void DrawDemonstration() {
  RedrawAxes(true);
  CompileModel();
  if (Session().model.Compiled) {
    StartDrawing();
    StartWatchedPace(1);
    for (int step = 0; step < DemonstrationSteps && !RunStopped(); ++step) {
      AwaitUnwatchedStep();
      DrawStep();
    }
    HidePace();
  }
  views::UseTextStyle();
}

}  // namespace

bool RunStopped() { return views::RunStopped(TheRun()); }

void StartRun() { views::StartRun(TheGraph()); }

void StartDrawing() {
  if (!views::StartDrawing(TheGraph())) return;
  Session().graph.canResume = true;
  StartAnimation();
}

void DrawStep() {
  views::DrawStep(TheGraph());
  AnimationStep();
}

void ClearGraph() { views::ClearGraph(TheGraph()); }

void RedrawAxes(bool full) {
  views::RedrawAxes(TheGraph(), full);
  if (full) Session().graph.canResume = false;
}

void ShowAxisLabels() { views::ShowAxisLabels(TheGraph()); }

std::uint8_t NextCurve(std::uint8_t curve, bool forward) {
  return static_cast<std::uint8_t>(forward ? curve % 3 + 1 : (curve + 1) % 3 + 1);
}

void DrawingLoop(std::int32_t shown) {
  GraphStatusLine(GraphStatus::Drawing);
  StartWatchedPace(shown);
  for (;;) {
    while (!screen::KeyWaiting() && !RunStopped())
      if (screen::AwaitStep()) DrawStep();
    CatchUpAnimation();
    views::UseTextStyle();
    // A run that has just stopped may still take an event and go on.
    const bool keyRead = screen::KeyWaiting();
    if (keyRead) ReadCommandKey();
    if (keyRead && platform::UpCaseDanish(Session().key.LastChar) == 'H') ChooseEvent();
    else if (keyRead && !AnimationDrawingKey(Session().key.LastChar, Session().key.LastScan))
      TakePaceKey(Session().key.LastChar);
    if ((keyRead && Session().key.LastChar == ' ') || RunStopped()) break;
    if (keyRead) ResumeWatchedPace();
  }
  if (RunStopped()) {
    ErrorMessage(Session().model.ModelStatus);
    GraphStatusLine(GraphStatus::Stopped);
    ShowDeviation(true);
    Session().graph.canResume = false;
  } else {
    GraphStatusLine(GraphStatus::ResumeHint);
    ShowDeviation(false);
  }
  Session().key.LastChar = KeySpace;
  Session().key.KeyPending = false;
}

void GraphStatusLine(GraphStatus mode) {
  if (mode == GraphStatus::KeyLines || mode == GraphStatus::ResumeHint || mode == GraphStatus::Stopped)
    ShowKeyLines();
  const int previous = screen::CurrentWindowNumber();
  screen::SelectWindow(3, true);
  // The pace of the next drawing stands at the row's end while the row has
  // no text of a drawing's.
  switch (mode) {
    case GraphStatus::KeyLines:
      ShowPaceHint();
      break;
    case GraphStatus::ResumeHint:
      WriteStatus(37, "MELLEMRUM", true);
      WriteStatus(47, ": Genoptag graftegning.", false);
      break;
    case GraphStatus::NoHint:
      WriteStatus(37, screen::Blanks(33), false);
      ShowPaceHint();
      break;
    case GraphStatus::Drawing:
      screen::ClearWindow(0);
      WriteStatus(37, "MELLEMRUM", true);
      WriteStatus(47, ": Stop graftegningen.  ", false);
      WriteStatus(1, "H : Aktiver h\x91ndelse.", false);
      break;
    case GraphStatus::EventChoice:
      screen::ClearWindow(0);
      WriteStatus(1, "H\x91ndelse : ( 0 - 9 / ESC )", true);
      break;
    case GraphStatus::Stopped:
      WriteStatus(37, "Beregningerne er standset.       ", false);
      break;
  }
  // Only on a strip written anew: the notes of the row's left part (the
  // deviation, a GIF written) stand over it.
  if (mode == GraphStatus::KeyLines || mode == GraphStatus::ResumeHint || mode == GraphStatus::Stopped)
    ShowAnimationKeyHint();
  screen::SelectWindow(previous, false);
}

void ShowGraphWindow() {
  const bool restore = Session().sections.SavedGraphMode == Session().sections.WindowMode;
  if (restore) RestorePicture();
  RedrawAxes(!restore);
  DrawDataPoints();
}

void GraphView(bool drawOnly) {
  if (drawOnly) {
    DrawDemonstration();
    return;
  }
  if (!CompileForView()) return;
  Session().graph.canResume = false;
  ShowGraphWindow();
  MatchDataOnEntry();
  ShowPaceHint();
  screen::SelectWindow(screen::CurrentWindowNumber(), true);
  ShowAnimationWindow();
  GraphKeys();
  CloseHelp();
  LeaveAnimation();
  KeepPicture();
  FinishTableOutput(TheRun().stepNumber - 1);
}

}  // namespace vimra::workbench
