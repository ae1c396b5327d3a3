// A key in the adjust panel: the constant changed, the model run again to
// the step the run before reached, and the picture drawn anew with that run
// as its ghost; beside the plain run of the same 10,000 steps in the engine
// alone. Headless unless VIMRA_DISPLAY says otherwise.

#include <benchmark/benchmark.h>

#include "drawing_setup.h"

#include "per_item_reporter.h"

#include <string_view>

#include "engine/model_run.h"
#include "engine/step_driver.h"
#include "platform/real6.h"
#include "screen/windows.h"
#include "workbench/adjust_panel.h"
#include "workbench/graph_view.h"
#include "workbench/kept_runs.h"
#include "workbench/session.h"

namespace {

using namespace vimra;

constexpr std::int32_t RunSteps = 10'000;

// The spring for a hundred seconds in steps of 0.01: 10,000 steps, its
// position and speed drawn.
constexpr std::string_view Values =
    "M := 0.5\r\nK := 20\r\nB := 0.05\r\nX := 0.1\r\nV := 0\r\nT := 0 [0 .. 100]\r\nDT := 0.01\r\n\x1a";
constexpr std::string_view Model = "X, V := RK4(V, -(K * X + B * V) / M, T)\r\nT := T + DT\r\n\x1a";

void ChooseView(views::ViewSettingsRecord& view) {
  view.xName.Assign("T");
  view.yNames[0].Assign("X");
  view.yNames[1].Assign("V");
  view.xMin = platform::Real6::FromDouble(0);
  view.xMax = platform::Real6::FromDouble(100);
  view.yMin[0] = platform::Real6::FromDouble(-0.12);
  view.yMax[0] = platform::Real6::FromDouble(0.12);
  view.yMin[1] = platform::Real6::FromDouble(-0.8);
  view.yMax[1] = platform::Real6::FromDouble(0.8);
}

void SetUpOnce() {
  static const bool done = [] {
    bench::OpenWorkbenchForDrawing(Values, Model, ChooseView);
    screen::SelectWindow(1, false);
    workbench::RedrawAxes(true);
    // The first run, which the panel's runs go as far as.
    workbench::RunAgainOverGhost();
    return true;
  }();
  (void)done;
}

void PlainRun(benchmark::State& state) {
  SetUpOnce();
  for (auto _ : state) {
    engine::RunToEnd(workbench::TheRun(), RunSteps);
    if (engine::Status(workbench::TheRun()).step < RunSteps - 1) state.SkipWithError("the run stopped early");
  }
}

void PanelKey(benchmark::State& state) {
  SetUpOnce();
  bool stiffer = false;
  for (auto _ : state) {
    stiffer = !stiffer;
    engine::SetConstant(workbench::TheRun(), "K", platform::Real6::FromInt(stiffer ? 50 : 20));
    if (!workbench::RunAgainOverGhost().empty()) state.SkipWithError("the run failed");
  }
  if (workbench::Session().keptRuns.runs.back().points.size() + 1 < static_cast<std::size_t>(RunSteps))
    state.SkipWithError("the run was short");
}

BENCHMARK(PlainRun)->Unit(benchmark::kMillisecond);
BENCHMARK(PanelKey)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
