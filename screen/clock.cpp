#include "screen/clock.h"

#include "platform/dos.h"

namespace vimra::screen {

std::int32_t TimeHundredths() {
  const platform::TimeOfDay t = platform::GetTime();
  return ((t.hours * 60 + t.minutes) * 60 + t.seconds) * 100 + t.hundredths;
}

void StartTimeout(std::int32_t hundredths, std::int32_t& deadline) { deadline = TimeHundredths() + hundredths; }

bool TimeoutPassed(std::int32_t deadline) {
  std::int32_t now = TimeHundredths();
  // A deadline beyond midnight is reached on the next day; "now" is moved
  // into that day while midnight lies less than about eleven minutes back.
  if (deadline > HundredthsPerDay && now < 65536) now += HundredthsPerDay;
  // A deadline set just before midnight and first looked at after it would
  // otherwise wait a whole day: a clock that went back more than half a day
  // has passed midnight, so the deadline is behind us.
  else if (deadline <= HundredthsPerDay && deadline - now > HundredthsPerDay / 2) return true;
  return now > deadline;
}

void DelayMs(std::uint16_t milliseconds) {
  std::int32_t deadline = 0;
  StartTimeout(milliseconds / 10, deadline);
  while (!TimeoutPassed(deadline)) platform::Idle();
}

}  // namespace vimra::screen
