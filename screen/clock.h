// Time in hundredths of a second since midnight, with waits that survive
// the turn of the day.
#pragma once

#include <cstdint>

namespace vimra::screen {

inline constexpr std::int32_t HundredthsPerDay = 8'640'000;

std::int32_t TimeHundredths();
void StartTimeout(std::int32_t hundredths, std::int32_t& deadline);
bool TimeoutPassed(std::int32_t deadline);
void DelayMs(std::uint16_t milliseconds);

}  // namespace vimra::screen
