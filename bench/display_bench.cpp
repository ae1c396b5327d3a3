// What the display costs the program: one KeyWaiting poll with each back
// end, the same poll in a model that draws a point between two polls,
// unpaced (the frames it causes included), and one frame shown in the
// window. The window
// needs a desktop; without one its benchmarks are skipped (run them under
// xvfb-run for a machine without a desktop).

#include <benchmark/benchmark.h>

#include <cstdint>

#include "graphics/bgi/graphics.h"
#include "graphics/display/backend.h"
#include "graphics/display/display.h"
#include "screen/keyboard.h"

namespace {

using namespace vimra;
using platform::display::DisplayKind;

// A VGA screen with something on it.
platform::bgi::Framebuffer MakeScreen() {
  platform::bgi::Framebuffer picture;
  picture.width = 640;
  picture.height = 480;
  for (std::size_t i = 0; i < 16; ++i)
    picture.palette[i] = {static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(255 - i * 16),
                          static_cast<std::uint8_t>(i * 8)};
  picture.pixels.resize(640 * 480);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = static_cast<std::uint8_t>(i / 640 % 16);
  picture.changes = 1;
  return picture;
}

platform::bgi::Framebuffer screen = MakeScreen();

bool Start(benchmark::State& state, DisplayKind kind) {
  platform::display::ShowFramebuffer(&screen);
  if (platform::display::StartDisplay(kind)) return true;
  state.SkipWithError(platform::display::DisplayError().c_str());
  return false;
}

void Stop() {
  platform::display::StopDisplay();
  platform::display::ShowFramebuffer(nullptr);
}

// A point of a curve: one pixel set, and the change counted.
void DrawStep(std::size_t& at) {
  at = (at + 641) % screen.pixels.size();
  screen.pixels[at] = static_cast<std::uint8_t>(screen.pixels[at] + 1);
  ++screen.changes;
}

void KeyWaitingPoll(benchmark::State& state, DisplayKind kind) {
  if (!Start(state, kind)) return;
  for (auto _ : state) benchmark::DoNotOptimize(screen::KeyWaiting());
  Stop();
}

void KeyWaitingBetweenSteps(benchmark::State& state, DisplayKind kind) {
  if (!Start(state, kind)) return;
  std::size_t at = 0;
  const std::uint64_t framesBefore = platform::display::internal::FramesPresented();
  for (auto _ : state) {
    DrawStep(at);
    benchmark::DoNotOptimize(screen::KeyWaiting());
  }
  if (kind == DisplayKind::Window)
    state.counters["frames"] = static_cast<double>(platform::display::internal::FramesPresented() - framesBefore);
  Stop();
}

void PresentedFrame(benchmark::State& state) {
  if (!Start(state, DisplayKind::Window)) return;
  std::size_t at = 0;
  for (auto _ : state) {
    DrawStep(at);
    platform::display::internal::PresentFrame();
  }
  Stop();
}

BENCHMARK_CAPTURE(KeyWaitingPoll, headless, DisplayKind::Headless);
BENCHMARK_CAPTURE(KeyWaitingPoll, window, DisplayKind::Window);
BENCHMARK_CAPTURE(KeyWaitingBetweenSteps, headless, DisplayKind::Headless);
BENCHMARK_CAPTURE(KeyWaitingBetweenSteps, window, DisplayKind::Window);
BENCHMARK(PresentedFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
