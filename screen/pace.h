// The pace of a run a person watches, in steps a second. The steps are due
// at a steady rate and waited for with the keyboard's wait with a time
// limit, so that a key acts at once and the processor idles in between;
// headless that wait moves the virtual clock, so a key script meets a paced
// run at a known step on every machine.
#pragma once

#include <cstdint>

namespace vimra::screen {

inline constexpr std::int32_t Unpaced = 0;
inline constexpr std::int32_t SlowestPace = 1;
inline constexpr std::int32_t FastestPace = 10'000;

// The schedule: at anchorMs the run stood at anchorMilliSteps thousandths of
// a step and moves pace thousandths a millisecond from there; taken steps
// were drawn.
struct PaceRecord {
  std::int32_t pace = Unpaced;
  std::int64_t anchorMs = 0;
  std::int64_t anchorMilliSteps = 0;
  std::int64_t taken = 0;
};

// "+" and "-": twice and half the pace within SlowestPace..FastestPace;
// twice the fastest is unpaced, and half of unpaced the fastest again.
std::int32_t FasterPace(std::int32_t pace);
std::int32_t SlowerPace(std::int32_t pace);

// A run goes on from now at stepsPerSecond (Unpaced: as fast as the machine
// goes); shown steps were already drawn at once and count as taken on time.
void StartPace(std::int32_t stepsPerSecond, std::int32_t shown = 0);
// Waits until the next step is due: true then, and it counts as taken;
// false when a key came first.
bool AwaitStep();
// After a key, at stepsPerSecond from now: the time the key took is no debt
// of steps to catch up, and a step that was due soon stays due then.
void ResumePace(std::int32_t stepsPerSecond);

}  // namespace vimra::screen
