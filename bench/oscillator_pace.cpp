// The engine's step on the damped RK4 oscillator, timed without a benchmark
// library, so that the same source runs in the desktop build and in the
// browser build (under Node). scripts/bench runs both and prints the ratio.
// Prints the median of seven rounds in nanoseconds per step.
//
// The browser build links the keyboard's waits, so that Asyncify instruments
// the engine as it does in the page.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "model_texts.h"
#include "engine/model_run.h"
#include "graphics/bios.h"
#include "graphics/display/display.h"

namespace {

using namespace vimra;

const std::string Values = bench::AsText(bench::OscillatorValues);
const std::string Model = bench::AsText(bench::OscillatorModel);

double NanosecondsPerStep(engine::ModelRun& run, int steps) {
  engine::ErrorCode err = 0;
  engine::Step(run, true, err);
  for (int i = 0; i < 200; ++i) engine::Step(run, false, err);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < steps; ++i) engine::Step(run, false, err);
  const auto took = std::chrono::steady_clock::now() - start;
  return std::chrono::duration<double, std::nano>(took).count() / steps;
}

}  // namespace

int main(int argc, char** argv) {
  // Never true: only links the display and its waits.
  if (argc > 99 && platform::display::StartDisplay(platform::display::DisplayKind::Window)) platform::BiosReadKey();
  const int steps = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
  static engine::ModelRun run;
  if (!engine::CompileModel(run, Values, Model).usable) {
    std::fprintf(stderr, "the model does not compile\n");
    return 1;
  }
  std::vector<double> rounds;
  for (int round = 0; round < 7; ++round) rounds.push_back(NanosecondsPerStep(run, steps));
  std::sort(rounds.begin(), rounds.end());
  std::printf("%.1f\n", rounds[rounds.size() / 2]);
  return 0;
}
