#include "screen/pace.h"

#include <algorithm>

#include "platform/dos.h"
#include "screen/keyboard.h"

namespace vimra::screen {

namespace {

// A run that falls further behind than this (a window dragged, a machine
// busy elsewhere) goes on from where it is instead of rushing to catch up.
constexpr std::int64_t MaxLagMs = 100;

std::int32_t pace = Unpaced;
// The schedule: at anchorMs the run stood at anchorMilliSteps thousandths of
// a step and moves pace thousandths a millisecond from there.
std::int64_t anchorMs = 0;
std::int64_t anchorMilliSteps = 0;
std::int64_t taken = 0;

// The first millisecond at which the run has reached step n.
std::int64_t DueMs(std::int64_t n) {
  const std::int64_t ahead = n * 1000 - anchorMilliSteps;
  return anchorMs + (ahead + pace - 1) / pace;
}

void Anchor(std::int64_t now, std::int64_t milliSteps) {
  anchorMs = now;
  anchorMilliSteps = milliSteps;
}

}  // namespace

std::int32_t FasterPace(std::int32_t current) {
  if (current <= Unpaced || current >= FastestPace) return Unpaced;
  return std::min(current * 2, FastestPace);
}

std::int32_t SlowerPace(std::int32_t current) {
  if (current <= Unpaced) return FastestPace;
  return std::max(current / 2, SlowestPace);
}

void StartPace(std::int32_t stepsPerSecond, std::int32_t shown) {
  pace = std::max(stepsPerSecond, Unpaced);
  taken = std::max(shown, 0);
  Anchor(platform::SteadyMilliseconds(), 0);
}

bool AwaitStep() {
  if (pace == Unpaced) {
    ++taken;
    return true;
  }
  const std::int64_t due = DueMs(taken + 1);
  std::int64_t now = platform::SteadyMilliseconds();
  if (now < due) {
    WaitForKeyMs(static_cast<std::int32_t>(std::min<std::int64_t>(due - now, 1000)));
    now = platform::SteadyMilliseconds();
    if (now < due) return false;
  } else if (now - due > MaxLagMs) {
    Anchor(now, (taken + 1) * 1000);
  }
  ++taken;
  return true;
}

void ResumePace(std::int32_t stepsPerSecond) {
  const std::int64_t now = platform::SteadyMilliseconds();
  // Where the schedule stands now, but never beyond what was drawn.
  std::int64_t position = taken * 1000;
  if (pace != Unpaced) position = std::min(position, anchorMilliSteps + (now - anchorMs) * pace);
  pace = std::max(stepsPerSecond, Unpaced);
  Anchor(now, position);
}

}  // namespace vimra::screen
