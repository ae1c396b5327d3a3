// A fit of two constants (the spring's K and its damping B) to 200 measured
// points, on a model of 10^4 steps a run, beside one plain run of the same
// model: the fit's time is about the plain run's times the runs it makes.

#include <benchmark/benchmark.h>

#include "model_texts.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "analysis/data_file.h"
#include "analysis/fitting.h"
#include "engine/model_run.h"

namespace {

using namespace vimra;

// 10^4 steps of 0.5 ms reach the last point at 5 s.
constexpr std::string_view SpringValues = "M := 0.5\nK := 20\nB := 0.4\nX := 0.1\nV := 0\nT := 0\nDT := 0.0005";
constexpr std::string_view SpringModel = "X, V := RK4(V, -(K * X + B * V) / M, T)\nT := T + DT";
constexpr int Points = 200;

// The spring with K = 24 and B = 0.55 solved exactly, with 1.5 mm of noise.
analysis::DataFile Measured() {
  const double m = 0.5, k = 24, b = 0.55, x0 = 0.1;
  const double gamma = b / (2 * m);
  const double omega = std::sqrt(k / m - gamma * gamma);
  std::mt19937 random(865);
  std::normal_distribution<double> noise(0, 0.0015);
  analysis::DataFile data;
  data.hasHeader = true;
  data.columns = {{"T", {}, {}, "T"}, {"X", {}, {}, "X"}};
  for (int i = 1; i <= Points; ++i) {
    const double t = 5.0 * i / Points - 0.001;
    data.columns[0].values.push_back(t);
    data.columns[1].values.push_back(
        x0 * std::exp(-gamma * t) * (std::cos(omega * t) + gamma / omega * std::sin(omega * t)) + noise(random));
    data.lines.push_back(i);
  }
  return data;
}

void PlainRun(benchmark::State& state) {
  engine::ModelRun run;
  if (!engine::CompileModel(run, bench::AsText(SpringValues), bench::AsText(SpringModel)).usable) {
    state.SkipWithError("the model does not compile");
    return;
  }
  for (auto _ : state) {
    engine::RunToEnd(run, 10'000);
    benchmark::DoNotOptimize(run.current.values[1]);
  }
  state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(PlainRun)->Unit(benchmark::kMillisecond);

void FitTwoConstants(benchmark::State& state) {
  const analysis::DataFile data = Measured();
  analysis::FitSetup setup;
  setup.valuesText = bench::AsText(SpringValues);
  setup.modelText = bench::AsText(SpringModel);
  setup.constants = {"K", "B"};
  analysis::FitResult fit;
  for (auto _ : state) {
    fit = analysis::FitConstants(setup, data);
    if (fit.outcome != analysis::FitOutcome::Converged) state.SkipWithError("the fit did not converge");
  }
  state.counters["runs"] = fit.runs;
  state.counters["iterations"] = fit.iterations;
  state.counters["K"] = fit.constants.empty() ? 0 : fit.constants[0].value;
  state.counters["B"] = fit.constants.size() < 2 ? 0 : fit.constants[1].value;
}
BENCHMARK(FitTwoConstants)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
