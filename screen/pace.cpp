#include "screen/pace.h"

#include <algorithm>

#include "platform/dos.h"
#include "screen/keyboard.h"
#include "screen/screen_state.h"

namespace vimra::screen {

namespace {

// A run that falls further behind than this (a window dragged, a machine
// busy elsewhere) goes on from where it is instead of rushing to catch up.
constexpr std::int64_t MaxLagMs = 100;

PaceRecord& Schedule() { return Screen().pace; }

// The first millisecond at which the run has reached step n.
std::int64_t DueMs(const PaceRecord& p, std::int64_t n) {
  const std::int64_t ahead = n * 1000 - p.anchorMilliSteps;
  return p.anchorMs + (ahead + p.pace - 1) / p.pace;
}

void Anchor(PaceRecord& p, std::int64_t now, std::int64_t milliSteps) {
  p.anchorMs = now;
  p.anchorMilliSteps = milliSteps;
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
  PaceRecord& p = Schedule();
  p.pace = std::max(stepsPerSecond, Unpaced);
  p.taken = std::max(shown, 0);
  Anchor(p, platform::SteadyMilliseconds(), 0);
}

bool AwaitStep() {
  PaceRecord& p = Schedule();
  if (p.pace == Unpaced) {
    ++p.taken;
    return true;
  }
  const std::int64_t due = DueMs(p, p.taken + 1);
  std::int64_t now = platform::SteadyMilliseconds();
  if (now < due) {
    WaitForKeyMs(static_cast<std::int32_t>(std::min<std::int64_t>(due - now, 1000)));
    now = platform::SteadyMilliseconds();
    if (now < due) return false;
  } else if (now - due > MaxLagMs) {
    Anchor(p, now, (p.taken + 1) * 1000);
  }
  ++p.taken;
  return true;
}

void ResumePace(std::int32_t stepsPerSecond) {
  PaceRecord& p = Schedule();
  const std::int64_t now = platform::SteadyMilliseconds();
  // Where the schedule stands now, but never beyond what was drawn.
  std::int64_t position = p.taken * 1000;
  if (p.pace != Unpaced) position = std::min(position, p.anchorMilliSteps + (now - p.anchorMs) * p.pace);
  p.pace = std::max(stepsPerSecond, Unpaced);
  Anchor(p, now, position);
}

}  // namespace vimra::screen
