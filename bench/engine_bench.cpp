// The engine's step beside a native loop computing the same numbers with
// doubles, in one process. After the runs, each engine/native pair's ratio
// of times per step is printed. The engine alone: nothing drawn, no pace.

#include <benchmark/benchmark.h>

#include "model_texts.h"
#include "per_item_reporter.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model_run.h"

namespace {

using namespace vimra;

using bench::AsText;

// Compile overwrites both strings on each call. At namespace scope they outlive that call, so a
// view into either one stays valid until the next Compile.
std::string valuesText;
std::string modelText;

// The run every benchmark here steps; its model compiled again in the
// same run, as the workbench compiles.
engine::ModelRun& Run() {
  // The function-local static is built on the first call and the same object is returned after
  // that. Text, options and history therefore carry over from one benchmark to the next, which is
  // why each engine benchmark calls Compile before it steps.
  static engine::ModelRun run;
  return run;
}

// Compiles for the checking or the plain evaluator; flat off, every step
// is interpreted.
void Compile(std::string_view values, std::string_view model, bool checking = true, bool flat = true) {
  valuesText = AsText(values);
  modelText = AsText(model);
  // Both switches are written on every call and before CompileModel. InterpretedDampedRk4 leaves
  // flatCodeAllowed false in the shared run, and the next Compile with the default argument sets
  // it to true again.
  Run().model.options.extendedChecking = checking;
  Run().flatCodeAllowed = flat;
  if (!engine::CompileModel(Run(), valuesText, modelText).usable) {
    // A model that does not compile ends the whole process, so no later benchmark runs and no
    // ratios are printed.
    std::fprintf(stderr, "the benchmark's model does not compile\n");
    std::abort();
  }
}

// Steps the compiled model; a run that ends is started again. Past step 190
// nothing is stored, so every step is computed.
void StepModel(benchmark::State& state) {
  engine::ModelRun& run = Run();
  engine::ErrorCode err = 0;
  // With true, Step begins the run anew; with false it goes on from where the run stands.
  engine::Step(run, true, err);
  // 200 untimed steps carry the run past the 190 that are stored, so the timed loop begins where
  // each step is computed and not kept.
  for (int i = 0; i < 200; ++i) engine::Step(run, false, err);
  for (auto _ : state) {
    engine::Step(run, false, err);
    if (run.current.RunState() == engine::Stopped) {
      if (err != 0) state.SkipWithError("run-time error");
      engine::Step(run, true, err);
    }
  }
  // One iteration is one step, so the time per item is the time per step, the figure PrintRatios
  // compares.
  state.SetItemsProcessed(state.iterations());
}

// --- a damped oscillator with RK4 -------------------------------------------

using bench::OscillatorModel;
using bench::OscillatorValues;

void EngineOscillatorRk4(benchmark::State& state) {
  // The benchmark's argument is the checking switch: 1 compiles for the checking evaluator, 0 for
  // the plain one. Flat code stays allowed by default.
  Compile(OscillatorValues, OscillatorModel, state.range(0) != 0);
  StepModel(state);
}

void NativeOscillatorRk4(benchmark::State& state) {
  const double m = 0.5, k = 20, b = 0.4, h = 0.001;
  double x = 0.1, v = 0, t = 0, a = 0;
  auto accel = [&](double xx, double vv) { return -(k * xx + b * vv) / m; };
  for (auto _ : state) {
    // The acceleration is taken from the state before the step. At the start it is -(20 * 0.1 +
    // 0.4 * 0) / 0.5 = -4.
    a = accel(x, v);
    // Each k already includes the factor h, so it is an increment and not a rate. In the first
    // step k1x = 0 and k1v = 0.001 * -4 = -0.004, and k2x then uses the half-way speed -0.002. x
    // and v must stay unchanged until all four stages are done.
    const double k1x = h * v, k1v = h * accel(x, v);
    const double k2x = h * (v + k1v / 2), k2v = h * accel(x + k1x / 2, v + k1v / 2);
    const double k3x = h * (v + k2v / 2), k3v = h * accel(x + k2x / 2, v + k2v / 2);
    const double k4x = h * (v + k3v), k4v = h * accel(x + k3x, v + k3v);
    x += (k1x + 2 * k2x + 2 * k3x + k4x) / 6;
    v += (k1v + 2 * k2v + 2 * k3v + k4v) / 6;
    t += h;
    // The results are never read otherwise, so without these calls the compiler could drop the
    // arithmetic being timed.
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(v);
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(t);
  }
  state.SetItemsProcessed(state.iterations());
}

// --- a step with no work in it: what the step itself costs -----------------

void EngineBareStep(benchmark::State& state) {
  // The only work is adding DT to T. There is no native partner, so this one appears in the
  // benchmark report but not among the ratios.
  Compile("T := 0\nDT := 0.001", "T := T + DT", state.range(0) != 0);
  StepModel(state);
}

// --- x'' = -4x - 0.001x' with RK4, as a plain C loop would write it ----------

constexpr std::string_view DampedValues = "X := 1\nV := 0\nT := 0\nDT := 0.001";
constexpr std::string_view DampedModel = "X, V := RK4(V, -4 * X - 0.001 * V, T)\nT := T + DT";

void EngineDampedRk4(benchmark::State& state) {
  Compile(DampedValues, DampedModel, state.range(0) != 0);
  StepModel(state);
}

// The same model, every step interpreted.
void InterpretedDampedRk4(benchmark::State& state) {
  Compile(DampedValues, DampedModel, state.range(0) != 0, false);
  StepModel(state);
}

void NativeDampedRk4(benchmark::State& state) {
  const double h = 0.001;
  double x = 1, v = 0, t = 0;
  auto accel = [](double xx, double vv) { return -4 * xx - 0.001 * vv; };
  for (auto _ : state) {
    const double k1x = h * v, k1v = h * accel(x, v);
    const double k2x = h * (v + k1v / 2), k2v = h * accel(x + k1x / 2, v + k1v / 2);
    const double k3x = h * (v + k2v / 2), k3v = h * accel(x + k2x / 2, v + k2v / 2);
    const double k4x = h * (v + k3v), k4v = h * accel(x + k3x, v + k3v);
    // The weights 1/6, 1/3, 1/3 and 1/6 are applied to each term separately, where the oscillator
    // loop divides one sum by 6. The two are equal on paper but may round differently.
    x += k1x / 6 + k2x / 3 + k3x / 3 + k4x / 6;
    v += k1v / 6 + k2v / 3 + k3v / 3 + k4v / 6;
    t += h;
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(v);
    benchmark::DoNotOptimize(t);
  }
  state.SetItemsProcessed(state.iterations());
}

// --- a ring of n coupled equations with RK4: Yi' = Y(i-1) - Yi --------------

std::string ChainModel(int n) {
  std::string targets, rates;
  for (int i = 1; i <= n; ++i) {
    // For n = 2 the targets become "Y1, Y2" and the rates "Y2 - Y1, Y1 - Y2, ". The comma left at
    // the end of the rates joins them to the closing T, giving "Y1, Y2 := RK4(Y2 - Y1, Y1 - Y2,
    // T)".
    targets += (i > 1 ? ", Y" : "Y") + std::to_string(i);
    rates += "Y" + std::to_string(i > 1 ? i - 1 : n) + " - Y" + std::to_string(i) + ", ";
  }
  return targets + " := RK4(" + rates + "T)\nT := T + DT";
}

void EngineChainRk4(benchmark::State& state) {
  // The argument here is the ring's size, not the checking switch, which keeps its default of
  // true. The temporary string from ChainModel lives until Compile returns, and by then modelText
  // holds its own copy.
  Compile("Y1 := 1\nT := 0\nDT := 0.001", ChainModel(static_cast<int>(state.range(0))));
  StepModel(state);
}

// The size is known to the compiler, as in a loop written for one model.
template <std::size_t n>
void NativeChainRk4(benchmark::State& state) {
  const double h = 0.001;
  // y{} starts every element at zero before Y1 is set to 1. The other arrays start with no defined
  // value and are each written before they are read.
  std::array<double, n> y{}, y0, k1, k2, k3, k4, mid;
  y[0] = 1;
  double t = 0;
  auto rates = [&](const std::array<double, n>& at, std::array<double, n>& k) {
    // Element 0 takes its inflow from element n - 1, which closes the ring. With n = 2 and y = {1,
    // 0} the first increments are -0.001 and 0.001; what one element loses the next gains, so the
    // sum of y stays at 1 apart from rounding.
    for (std::size_t i = 0; i < n; ++i) k[i] = h * (at[i > 0 ? i - 1 : n - 1] - at[i]);
  };
  for (auto _ : state) {
    // All four stages start from this copy, and y is written only at the end of the step.
    y0 = y;
    rates(y0, k1);
    for (std::size_t i = 0; i < n; ++i) mid[i] = y0[i] + k1[i] / 2;
    rates(mid, k2);
    for (std::size_t i = 0; i < n; ++i) mid[i] = y0[i] + k2[i] / 2;
    rates(mid, k3);
    for (std::size_t i = 0; i < n; ++i) mid[i] = y0[i] + k3[i];
    rates(mid, k4);
    for (std::size_t i = 0; i < n; ++i) y[i] = y0[i] + (k1[i] / 6 + k2[i] / 3 + k3[i] / 3 + k4[i] / 6);
    t += h;
    benchmark::DoNotOptimize(y.data());
    benchmark::DoNotOptimize(t);
    // DoNotOptimize gets only the address of the array; this makes the compiler treat the memory
    // behind it as read, so the stores into y are kept.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

// --- predator and prey with EULER ---------------------------------------------

constexpr std::string_view PredatorValues =
    "R := 40\nF := 9\nA := 0.1\nB := 0.02\nC := 0.4\nD := 0.01\nT := 0\nDT := 0.001";
constexpr std::string_view PredatorModel = "R, F := EULER(A * R - B * R * F, D * R * F - C * F, T)\nT := T + DT";

void EnginePredatorEuler(benchmark::State& state) {
  Compile(PredatorValues, PredatorModel);
  StepModel(state);
}

void NativePredatorEuler(benchmark::State& state) {
  const double a = 0.1, b = 0.02, c = 0.4, d = 0.01, h = 0.001;
  double r = 40, f = 9, t = 0;
  for (auto _ : state) {
    // Both increments are computed before r or f moves, since df must see the old r. At the start
    // dr = 0.001 * (4 - 7.2) = -0.0032 and df = 0.001 * (3.6 - 3.6) = 0.
    const double dr = h * (a * r - b * r * f);
    const double df = h * (d * r * f - c * f);
    r += dr;
    f += df;
    t += h;
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(f);
    benchmark::DoNotOptimize(t);
  }
  state.SetItemsProcessed(state.iterations());
}

// --- INTERPOLATE and FIT every step -------------------------------------------

constexpr std::string_view TableValues =
    "TX := ARRAY(0, 1, 2, 3, 4, 5, 6, 7, 8, 9)\nTY := ARRAY(0, 1, 4, 9, 16, 25, 36, 49, 64, 81)\nX := 0\nDX := 0.001";
constexpr std::string_view TableModel =
    "Y := INTERPOLATE(X, TX, TY, 3)\nZ := FIT(X, TX, TY, 2)\nX := X + DX\nIF X > 9 THEN X := 0";

void EngineInterpolateFit(benchmark::State& state) {
  Compile(TableValues, TableModel);
  StepModel(state);
}

void NativeInterpolateFit(benchmark::State& state) {
  const double tx[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const double ty[10] = {0, 1, 4, 9, 16, 25, 36, 49, 64, 81};
  double x = 0;
  // The fitted parabola, computed once as the engine caches it.
  const double a0 = 0, a1 = 0, a2 = 1;
  for (auto _ : state) {
    int lo = 0, hi = 9;
    // Bisection down to neighbouring entries. For x = 4.5 the pair (lo, hi) goes (0, 9), (4, 9),
    // (4, 6), (4, 5).
    while (hi - lo > 1) {
      const int mid = (lo + hi) / 2;
      (tx[mid] < x ? lo : hi) = mid;
    }
    // Four points around x are used, and first is held within 0 to 6 so that first + 3 stays
    // inside the table. x = 4.5 gives entries 3 to 6, x = 0.5 gives 0 to 3, and x = 8.5 gives 6 to
    // 9.
    int first = lo - 1 < 0 ? 0 : lo - 1 > 6 ? 6 : lo - 1;
    double c[4], d[4];
    for (int i = 0; i < 4; ++i) c[i] = d[i] = ty[first + i];
    double p = c[0];
    // Neville's scheme: each round raises the degree by one and adds its correction d[0] to p. For
    // x = 0.5 on the points 0, 1, 4, 9, p goes from 0 to 0.5, then 0.25, and the cubic round adds
    // 0.
    for (int m = 1; m <= 3; ++m) {
      // j must rise, because d[j + 1] has to be the previous round's value when it is read. den is
      // never zero, as the table's x values are all different.
      for (int j = 0; j <= 3 - m; ++j) {
        const double ho = tx[first + j] - x, hp = tx[first + j + m] - x;
        const double w = d[j + 1] - c[j], den = ho - hp, q = w / den;
        c[j] = hp * q;
        d[j] = ho * q;
      }
      p += d[0];
    }
    const double z = a0 + x * (a1 + x * a2);
    x += 0.001;
    if (x > 9) x = 0;
    benchmark::DoNotOptimize(p);
    benchmark::DoNotOptimize(z);
  }
  state.SetItemsProcessed(state.iterations());
}

// --- a sweep of 100 passes: one iteration is a whole run ------------------------

constexpr std::string_view SweepValues = "FOR K := 1 TO 100 DO\nY := 0\nV := K\nT := 0\nDT := 0.01";
constexpr std::string_view SweepModel = "Y, V := EULER(V, -9.82, T)\nT := T + DT\nIF Y < 0 THEN STOP";

void EngineSweep100(benchmark::State& state) {
  Compile(SweepValues, SweepModel);
  engine::ErrorCode err = 0;
  long steps = 0;
  for (auto _ : state) {
    // Each run computes afresh: compiling again empties the history.
    state.PauseTiming();
    // The Compile before the loop does not serve the timed runs; this one does, and pausing the
    // timer keeps its cost out of the result.
    Compile(SweepValues, SweepModel);
    state.ResumeTiming();
    engine::Step(Run(), true, err);
    // One iteration goes on until the whole sweep has stopped, not just one pass. The starting
    // call above is timed but not counted in steps.
    while (Run().current.RunState() != engine::Stopped) {
      engine::Step(Run(), false, err);
      ++steps;
    }
  }
  // The items are steps summed over all iterations, so the time per item is still per step
  // although an iteration is a whole run.
  state.SetItemsProcessed(steps);
}

void NativeSweep100(benchmark::State& state) {
  long steps = 0;
  for (auto _ : state) {
    for (int k = 1; k <= 100; ++k) {
      double y = 0, v = k, t = 0;
      const double h = 0.01;
      // The test comes after the step because y starts at 0 and the model also checks Y after
      // moving it. y is moved with the old v, as Euler's method requires. For k = 1, y first falls
      // below zero at step 22, which ends the pass.
      do {
        y += h * v;
        v += h * -9.82;
        t += h;
        ++steps;
        benchmark::DoNotOptimize(y);
        benchmark::DoNotOptimize(t);
      } while (y >= 0);
    }
  }
  state.SetItemsProcessed(steps);
}

// The argument name becomes part of the benchmark's name, as in "EngineOscillatorRk4/checking:1",
// and PrintRatios looks results up by that text.
BENCHMARK(EngineOscillatorRk4)->Arg(1)->Arg(0)->ArgName("checking");
BENCHMARK(NativeOscillatorRk4);
BENCHMARK(EngineBareStep)->Arg(1)->Arg(0)->ArgName("checking");
BENCHMARK(EngineDampedRk4)->Arg(1)->Arg(0)->ArgName("checking");
BENCHMARK(InterpretedDampedRk4)->Arg(1)->Arg(0)->ArgName("checking");
BENCHMARK(NativeDampedRk4);
// This gives the sizes 2, 4, 8, 16 and 32, one for each native instance below, whose names are set
// by hand to the same "/2" form.
BENCHMARK(EngineChainRk4)->RangeMultiplier(2)->Range(2, 32);
BENCHMARK(NativeChainRk4<2>)->Name("NativeChainRk4/2");
BENCHMARK(NativeChainRk4<4>)->Name("NativeChainRk4/4");
BENCHMARK(NativeChainRk4<8>)->Name("NativeChainRk4/8");
BENCHMARK(NativeChainRk4<16>)->Name("NativeChainRk4/16");
BENCHMARK(NativeChainRk4<32>)->Name("NativeChainRk4/32");
BENCHMARK(EnginePredatorEuler);
BENCHMARK(NativePredatorEuler);
BENCHMARK(EngineInterpolateFit);
BENCHMARK(NativeInterpolateFit);
BENCHMARK(EngineSweep100)->Unit(benchmark::kMillisecond);
BENCHMARK(NativeSweep100)->Unit(benchmark::kMillisecond);

// Each engine run beside its native loop.
void PrintRatios(const PerItemReporter& reporter) {
  // The names must match the registered ones to the letter, arguments included. A renamed
  // benchmark or a new size needs its entry here changed too.
  const std::pair<const char*, const char*> pairs[] = {
      {"EngineOscillatorRk4/checking:1", "NativeOscillatorRk4"},
      {"EngineOscillatorRk4/checking:0", "NativeOscillatorRk4"},
      {"EngineDampedRk4/checking:1", "NativeDampedRk4"},
      {"EngineDampedRk4/checking:0", "NativeDampedRk4"},
      {"InterpretedDampedRk4/checking:1", "NativeDampedRk4"},
      {"InterpretedDampedRk4/checking:0", "NativeDampedRk4"},
      {"EngineChainRk4/2", "NativeChainRk4/2"},
      {"EngineChainRk4/4", "NativeChainRk4/4"},
      {"EngineChainRk4/8", "NativeChainRk4/8"},
      {"EngineChainRk4/16", "NativeChainRk4/16"},
      {"EngineChainRk4/32", "NativeChainRk4/32"},
      {"EnginePredatorEuler", "NativePredatorEuler"},
      {"EngineInterpolateFit", "NativeInterpolateFit"},
      {"EngineSweep100", "NativeSweep100"},
  };
  std::printf("\nengine step / native step (ns per step):\n");
  for (const auto& [engineName, nativeName] : pairs) {
    const double e = reporter.NanosecondsPerItem(engineName);
    const double n = reporter.NanosecondsPerItem(nativeName);
    // A pair is printed only when both times are above zero, which also keeps the division by n
    // from meeting a zero.
    if (e > 0 && n > 0) std::printf("  %-32s %9.1f / %7.2f = %6.1fx\n", engineName, e, n, e / n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  PerItemReporter reporter;
  // The reporter is handed over by pointer and must outlive the runs, since PrintRatios reads its
  // collected times afterwards. That is why main is written out here instead of using
  // BENCHMARK_MAIN.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter);
  benchmark::Shutdown();
  return 0;
}
