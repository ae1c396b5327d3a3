// What a paced run costs the processor: a run of 1000 steps drawn as F1 in
// GRAF draws it, at the default pace of 100 steps a second, so ten seconds
// long. It reports the process's processor time against the wall-clock
// time; between its steps the run waits in the keyboard's wait, so in a
// window (VIMRA_DISPLAY=window, under Xvfb on a machine without a desktop)
// the share is what the drawing and the frames cost. Headless the wait moves
// virtual time, and the run takes no longer than its computing.

#include <benchmark/benchmark.h>

#include "drawing_setup.h"

#include <chrono>
#include <ctime>
#include <string_view>

#include "graphics/display/display.h"
#include "platform/real6.h"
#include "screen/windows.h"
#include "settings/settings_file.h"
#include "workbench/graph_view.h"
#include "workbench/workbench_state.h"

namespace {

using namespace vimra;

constexpr std::int32_t Pace = 100;

// A damped oscillator for ten seconds of its own time in 1000 steps.
constexpr std::string_view Values =
    "M := 0.5\r\nK := 20\r\nB := 0.05\r\nX := 0.1\r\nV := 0\r\nT := 0 [.. 10]\r\nDT := 0.01\r\n\x1a";
constexpr std::string_view Model = "X, V := RK4(V, -(K * X + B * V) / M, T)\r\nT := T + DT\r\n\x1a";

void ChooseView(views::ViewSettingsRecord& view) {
  view.xName.Assign("T");
  view.yNames[0].Assign("X");
  view.yNames[1].Assign("V");
  view.xMin = platform::Real6::FromInt(0);
  view.xMax = platform::Real6::FromInt(10);
  view.yMin = {platform::Real6::FromDouble(-0.12), platform::Real6::FromDouble(-0.5), {}};
  view.yMax = {platform::Real6::FromDouble(0.12), platform::Real6::FromDouble(0.5), {}};
}

void SetUpOnce() {
  static const bool done = [] {
    bench::OpenWorkbenchForDrawing(Values, Model, ChooseView);
    // Headless, no key ever comes, and the waits only move the clock.
    if (platform::display::CurrentDisplay() == platform::display::DisplayKind::Headless)
      platform::display::LoadKeyScript("wait 100000");
    return true;
  }();
  (void)done;
}

void PacedRun(benchmark::State& state) {
  SetUpOnce();
  settings::Settings().pace = Pace;
  screen::SelectWindow(1, false);
  double processor = 0, wall = 0;
  for (auto _ : state) {
    const std::clock_t cpuStart = std::clock();
    const auto wallStart = std::chrono::steady_clock::now();
    workbench::RedrawAxes(true);
    workbench::StartDrawing();
    workbench::DrawingLoop(1);
    processor += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (!workbench::RunStopped()) state.SkipWithError("the run did not end");
  }
  state.counters["pace"] = Pace;
  state.counters["cpu_s"] = processor;
  state.counters["wall_s"] = wall;
  state.counters["cpu_percent"] = wall > 0 ? 100 * processor / wall : 0;
}

BENCHMARK(PacedRun)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
