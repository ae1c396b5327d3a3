// A run drawn step by step as the graph view draws it, beside the same run
// in the engine alone, in one process: 100,000 steps each. The display is
// the one VIMRA_DISPLAY chooses (headless unless set), and every drawn step
// polls the keyboard for SPACE as the drawing loop does. Unpaced (pace 0),
// as vimra-run draws: the pace of a watched run is pace_bench's. Beside them
// one frame of the model's animation, evaluated and drawn into the other
// half of the screen, for how many drawn steps a frame costs; and the drawn
// run again with the animation shown beside it, its frames on GRAF's
// unpaced schedule.

#include <benchmark/benchmark.h>

#include "drawing_setup.h"

#include "per_item_reporter.h"

#include <string>
#include <string_view>

#include "engine/frame_values.h"
#include "engine/step_driver.h"
#include "lang/animation_text.h"
#include "graphics/bgi/graphics.h"
#include "platform/real6.h"
#include "screen/keyboard.h"
#include "screen/pace.h"
#include "screen/windows.h"
#include "settings/settings_file.h"
#include "views/animation_frame.h"
#include "workbench/animation_view.h"
#include "workbench/graph_view.h"
#include "workbench/model_state.h"
#include "workbench/session.h"
#include "workbench/workbench_state.h"

namespace {

using namespace vimra;
namespace bgi = platform::bgi;

constexpr std::int32_t RunSteps = 100'000;

// A damped oscillator in its phase plane, with its acceleration as a second
// and its energy as a third curve: it never stops, and every curve stays
// in the window all the time.
constexpr std::string_view Values =
    "M := 0.5\r\nK := 20\r\nB := 0.05\r\nX := 0.1\r\nV := 0\r\nT := 0\r\nDT := 0.001\r\n\x1a";
constexpr std::string_view Model =
    "A := -(K * X + B * V) / M\r\nX, V := RK4(V, -(K * X + B * V) / M, T)\r\n"
    "E := M * V * V / 2 + K * X * X / 2\r\nT := T + DT\r\n\x1a";

// The oscillator as a ball on a spring with its velocity and its trail in
// the phase plane, and its energy as a bar and a number.
constexpr std::string_view Animation =
    "VINDUE [-0.15 .. 0.15], [-0.15 .. 0.15]\r\nLINJE -0.15, 0, -0.12, 0\r\nFJEDER -0.12, 0, X, 0\r\n"
    "KUGLE X, 0, 0.01 GUL\r\nPIL X, 0, V / 10, 0\r\nSPOR X, V / 10\r\nS\x9dJLE 0.12, E\r\n"
    "TEKST -0.14, 0.13, \"E =\", E\r\n\x1a";

void ChooseView(views::ViewSettingsRecord& view) {
  view.xName.Assign("X");
  view.yNames[0].Assign("V");
  view.yNames[1].Assign("A");
  view.yNames[2].Assign("E");
  view.xMin = platform::Real6::FromDouble(-0.12);
  view.xMax = platform::Real6::FromDouble(0.12);
  const double lows[] = {-0.8, -5, 0}, highs[] = {0.8, 5, 0.12};
  for (int i = 0; i < 3; ++i) {
    view.yMin[static_cast<std::size_t>(i)] = platform::Real6::FromDouble(lows[i]);
    view.yMax[static_cast<std::size_t>(i)] = platform::Real6::FromDouble(highs[i]);
  }
}

void SetUpOnce() {
  static const bool done = [] {
    bench::OpenWorkbenchForDrawing(Values, Model, ChooseView);
    return true;
  }();
  (void)done;
}

void EngineRun(benchmark::State& state) {
  SetUpOnce();
  for (auto _ : state) {
    engine::ModelRun& run = workbench::TheRun();
    engine::ErrorCode err = 0;
    engine::Step(run, true, err);
    for (std::int32_t i = 0; i < RunSteps; ++i) engine::Step(run, false, err);
    if (err != 0 || run.current.RunState() == engine::Stopped) state.SkipWithError("the run stopped");
  }
  state.SetItemsProcessed(state.iterations() * RunSteps);
}

// RunSteps drawn as GRAF draws them, polling for SPACE after each, once an
// iteration, in window 1.
void DrawRuns(benchmark::State& state) {
  screen::SelectWindow(1, false);
  for (auto _ : state) {
    workbench::RedrawAxes(true);
    workbench::StartDrawing();
    for (std::int32_t i = 0; i < RunSteps; ++i) {
      workbench::DrawStep();
      benchmark::DoNotOptimize(screen::KeyWaiting());
    }
    if (workbench::RunStopped()) state.SkipWithError("the run stopped");
  }
  state.SetItemsProcessed(state.iterations() * RunSteps);
}

void DrawnRun(benchmark::State& state) {
  SetUpOnce();
  DrawRuns(state);
}

void DrawnRunWithAnimation(benchmark::State& state) {
  SetUpOnce();
  workbench::SetText(workbench::Session().model.Animation, Animation);
  workbench::ForgetCompiledAnimation();
  settings::Settings().pace = screen::Unpaced;
  screen::SelectWindow(1, false);
  // Ctrl-A, as the user shows it.
  workbench::AnimationKey(workbench::KeyCtrlA, 0);
  DrawRuns(state);
  if (!workbench::Session().animationView.haveFrame) state.SkipWithError("no frame was drawn");
  workbench::Session().animationView = {};
  workbench::Session().model.Animation = workbench::EmptyTextBuffer();
}

void AnimationFrame(benchmark::State& state) {
  SetUpOnce();
  engine::ModelRun& run = workbench::TheRun();
  const lang::AnimationText animation = lang::CompileAnimation(run.model, Animation, settings::ColourNumber);
  if (!animation.Usable()) {
    state.SkipWithError("the animation does not compile");
    return;
  }
  engine::ErrorCode err = 0;
  engine::Step(run, true, err);
  const views::FrameBox box{bgi::GetMaxX() / 2 + 1, 0, bgi::GetMaxX(), bgi::GetMaxY()};
  views::AnimationTrails trails;
  engine::Frame frame;
  for (auto _ : state) {
    engine::Step(run, false, err);
    if (engine::EvaluateFrame(run, animation, frame)) state.SkipWithError("a frame failed");
    views::DrawFrame(frame, trails, box, views::FrameStyle{15, 0});
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(EngineRun)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawnRun)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawnRunWithAnimation)->Unit(benchmark::kMillisecond);
BENCHMARK(AnimationFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  PerItemReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double engine = reporter.NanosecondsPerItem("EngineRun");
  const double drawn = reporter.NanosecondsPerItem("DrawnRun");
  if (engine > 0 && drawn > 0)
    std::printf("\nper step: engine %.1f ns, drawn %.1f ns; drawing runs at %.2f of the engine's step rate\n", engine,
                drawn, engine / drawn);
  const double frame = reporter.NanosecondsPerItem("AnimationFrame");
  if (drawn > 0 && frame > 0)
    std::printf("an animation frame %.1f us, as much as %.0f drawn steps: a frame every %.0f steps keeps the "
                "drawing at three quarters of its rate or more\n",
                frame / 1000, frame / drawn, 3 * frame / drawn);
  const double animated = reporter.NanosecondsPerItem("DrawnRunWithAnimation");
  if (drawn > 0 && animated > 0)
    std::printf("drawn beside its animation (a frame every %d steps) %.1f ns a step: %.2f of the rate alone, "
                "the goal at least 0.75\n",
                static_cast<int>(workbench::FrameEverySteps), animated, drawn / animated);
  benchmark::Shutdown();
  return 0;
}
