#include "workbench/animation_view.h"

#include <algorithm>
#include <string>

#include "engine/run_state.h"
#include "screen/keys.h"
#include "screen/screen_state.h"
#include "screen/windows.h"
#include "settings/settings_file.h"
#include "workbench/data_overlay.h"
#include "workbench/error_display.h"
#include "workbench/graph_view.h"
#include "workbench/help_window.h"
#include "workbench/kept_runs.h"
#include "workbench/model_services.h"
#include "workbench/model_state.h"
#include "workbench/model_system.h"
#include "workbench/session.h"

namespace vimra::workbench {

namespace {

constexpr std::string_view Title = "ANIMATION";
// The window the zoomed animation borrows; the main menu's own, put back
// at once.
constexpr int ZoomWindow = 5;
constexpr int ShownErrors = 3;

AnimationViewRecord& View() { return Session().animationView; }

bool OneWindow() { return Session().sections.WindowMode == 2; }

// Steps a frame stands for: at a slow pace every step, at a faster one as
// many as AnimationFrameRate leaves, unpaced FrameEverySteps. Counted, never
// timed, so that a paced run shows the same frames on every machine.
std::int32_t StepsPerFrame() {
  const std::int32_t pace = settings::Settings().pace;
  if (pace <= 0) return FrameEverySteps;
  return std::max<std::int32_t>(1, pace / AnimationFrameRate);
}

bool Compile() {
  AnimationViewRecord& view = View();
  // Edited since (its editor leaves the model compiled), or loaded anew.
  const std::string_view now = TextView(Session().model.Animation);
  if (!view.compiled || view.compiledFrom != now) {
    view.text = lang::CompileAnimation(TheRun().model, now, settings::ColourNumber);
    view.compiledFrom = now;
    view.compiled = true;
  }
  return view.text.Usable();
}

// The animation's window says what is wrong with its text; the graph draws
// alone.
void WriteErrors() {
  screen::WriteAt(1, 2, "Animationen har fejl:", false, false);
  int row = 4;
  const std::vector<lang::AnimationError>& errors = View().text.errors;
  for (std::size_t i = 0; i < errors.size() && i < ShownErrors; ++i) {
    const lang::AnimationError& e = errors[i];
    screen::WriteAt(1, row++, "Linje " + std::to_string(e.line) + ", kolonne " + std::to_string(e.column) + ":",
                    false, false);
    // The messages begin with a blank, as the compiler writes them.
    screen::WriteAt(1, row++, e.message, false, false);
    ++row;
  }
}

views::FrameBox InnerBox(const screen::WindowRecord& w) {
  return {w.innerX + 1, w.innerY + 1, w.innerX + w.innerWidth - 1, w.innerY + w.innerHeight - 1};
}

// The window of the animation framed and titled, its box remembered; the
// graph's window is current again afterwards.
void OpenArea() {
  AnimationViewRecord& view = View();
  const int graph = screen::CurrentWindowNumber();
  const screen::WindowRecord menuWindow = screen::Screen().windowTable[ZoomWindow];
  if (view.zoomed) {
    const screen::WindowRecord& a = screen::Screen().windowTable[1];
    const screen::WindowRecord& b = screen::Screen().windowTable[2];
    // The graph's own window is current: its record is the one in use.
    const screen::WindowRecord& g = screen::Screen().currentWindow;
    const screen::WindowRecord& left = graph == 1 ? g : a;
    const screen::WindowRecord& right = graph == 2 ? g : b;
    screen::DefineWindow(ZoomWindow, std::min(left.outerX, right.outerX),
                         std::max(left.outerX + left.outerWidth, right.outerX + right.outerWidth), left.outerY,
                         left.outerY + left.outerHeight);
    screen::SetWindowTitle(ZoomWindow, Title);
    screen::SelectWindow(ZoomWindow, true);
    screen::FrameWindow();
    screen::DrawTitleBar(true);
  } else {
    screen::SetWindowTitle(3 - graph, Title);
    screen::SelectWindow(3 - graph, true);
    screen::FrameWindow();
  }
  view.box = InnerBox(screen::Screen().currentWindow);
  if (!Compile()) WriteErrors();
  if (view.zoomed) {
    screen::SelectWindow(graph, false);
    screen::Screen().windowTable[ZoomWindow] = menuWindow;
  } else {
    screen::SelectWindow(graph, true);
  }
}

void StopForFault(const engine::FrameFault& fault) {
  AnimationViewRecord& view = View();
  view.following = false;
  view.haveFrame = false;
  view.fault = screen::MessageText{" Fejl i animationens linje " + std::to_string(fault.line) + ":", " " + fault.message};
  TheRun().current.SetRunState(engine::Stopped);
}

// The frame of the run's current step, into the box.
void DrawCurrentFrame() {
  AnimationViewRecord& view = View();
  view.stepsSinceFrame = 0;
  if (const std::optional<engine::FrameFault> fault = engine::EvaluateFrame(TheRun(), view.text, view.frame)) {
    StopForFault(*fault);
    return;
  }
  // A help window lies over the animation's half; the frame waits for the
  // next one after it has closed.
  if (Session().help.HelpShown) return;
  views::DrawFrame(view.frame, view.trails, view.box, views::SettingsFrameStyle());
  view.haveFrame = true;
}

// The area as it was: the frame last drawn, or the present step's when a
// drawing can go on.
void FillArea() {
  AnimationViewRecord& view = View();
  if (!view.text.Usable()) return;
  if (Session().graph.canResume && !RunStopped()) {
    view.following = true;
    DrawCurrentFrame();
  } else if (view.haveFrame) {
    views::DrawFrame(view.frame, view.trails, view.box, views::SettingsFrameStyle());
  }
}

void Show() {
  OpenArea();
  FillArea();
}

// The graph's window drawn again from its kept runs, the drawing that can
// go on still able to.
void RedrawGraph() {
  const KeptRunsRecord kept = Session().keptRuns;
  const bool canResume = Session().graph.canResume;
  RedrawAxes(true);
  Session().keptRuns = kept;
  Session().graph.canResume = canResume;
  DrawKeptRuns();
  DrawDataPoints();
}

// Back from over both windows: the graph, and beside it the animation or
// the other window's section.
void Unzoom() {
  AnimationViewRecord& view = View();
  view.zoomed = false;
  RedrawGraph();
  if (OneWindow()) return;
  if (view.shown) Show();
  else ShowOtherWindow();
}

void Hide() {
  AnimationViewRecord& view = View();
  view.following = false;
  view.shown = false;
  if (view.zoomed) Unzoom();
  else ShowOtherWindow();
}

void Zoom() {
  AnimationViewRecord& view = View();
  view.shown = true;
  view.zoomed = true;
  Show();
}

// Ctrl-A and F12, in the key loop or during a drawing; true when taken.
bool TakeKey(std::uint8_t character, std::uint8_t scan, bool drawing) {
  AnimationViewRecord& view = View();
  if (!HasAnimation()) return false;
  if (character == KeyCtrlA) {
    if (view.shown && (view.zoomed || !OneWindow())) Hide();
    else if (OneWindow()) Zoom();
    else {
      view.shown = true;
      Show();
    }
    return true;
  }
  if (character != 0 || scan != ScanF12 || !view.shown) return false;
  if (OneWindow()) {
    if (!view.zoomed) return false;
    // Back to the two halves, the animation beside the graph: F12 goes on
    // to leave the section as it does without an animation, unless a
    // drawing holds the section.
    Unzoom();
    return drawing;
  }
  if (view.zoomed) Unzoom();
  else Zoom();
  return true;
}

}  // namespace

void ForgetCompiledAnimation() {
  AnimationViewRecord& view = View();
  view.compiled = false;
  // The frame is of a run of what was compiled before.
  view.haveFrame = false;
  view.following = false;
}

bool AnimationKey(std::uint8_t character, std::uint8_t scan) {
  if (TakeKey(character, scan, false)) return true;
  // Keys that draw nothing in the graph's window leave the animation where
  // it is; any other gets the screen back first.
  const bool keeps = character == ' ' || character == '+' || character == '-' || (character == 0 && scan == ScanF1);
  if (View().zoomed && !keeps) Unzoom();
  return false;
}

bool AnimationDrawingKey(std::uint8_t character, std::uint8_t scan) { return TakeKey(character, scan, true); }

void ShowAnimationWindow() {
  AnimationViewRecord& view = View();
  view.zoomed = false;
  view.following = false;
  if (HasAnimation()) ShowAnimationKeyHint();
  if (OneWindow()) return;
  const std::size_t other = static_cast<std::size_t>(3 - screen::CurrentWindowNumber());
  if (view.shown && HasAnimation()) Show();
  // A model loaded since has none: the other window is its section's again.
  else if (screen::Screen().windowTable[other].title == Title) ShowOtherWindow();
}

void LeaveAnimation() {
  if (View().zoomed) Unzoom();
}

void StartAnimation() {
  AnimationViewRecord& view = View();
  view.following = false;
  view.haveFrame = false;
  views::ForgetTrails(view.trails);
  if (!view.shown || !HasAnimation() || (OneWindow() && !view.zoomed) || !Compile()) return;
  view.following = true;
  DrawCurrentFrame();
}

void AnimationStep() {
  AnimationViewRecord& view = View();
  if (!view.following) return;
  // A run that ended normally ends in a state of the model, which the last
  // frame shows; a faulty step's values are no state to draw.
  if (RunStopped() && Session().model.ModelStatus != screen::NoMessage) view.following = false;
  else if (++view.stepsSinceFrame >= StepsPerFrame()) DrawCurrentFrame();
}

void CatchUpAnimation() {
  AnimationViewRecord& view = View();
  if (view.fault) {
    const screen::MessageText fault = *view.fault;
    view.fault.reset();
    ShowMessageText(fault);
    return;
  }
  // An event fired, or ended, since the last frame changed the state without
  // a step.
  if (view.following && !(RunStopped() && Session().model.ModelStatus != screen::NoMessage)) DrawCurrentFrame();
}

bool GraphHidden() { return View().zoomed; }

int AddAnimationHelp(int line) {
  if (!HasAnimation()) return line;
  SetHelpLine(line, " Ctrl-A Vis/skjul animationen.");
  SetHelpLine(line + 1, "    Med den vist: F12 fylder sk\x91rmen.");
  return line + 2;
}

void ShowAnimationKeyHint() {
  if (!HasAnimation()) return;
  const int previous = screen::CurrentWindowNumber();
  screen::SelectWindow(3, true);
  screen::WriteAt(1, 5, "Ctrl-A : Animation.", false, false);
  screen::SelectWindow(previous, false);
}

}  // namespace vimra::workbench
