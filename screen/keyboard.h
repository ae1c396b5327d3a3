// Keys as the workbench reads them. An ordinary key is its character; an
// extended key is character 0 followed, at the next call, by its scan code.
#pragma once

#include <cstdint>

namespace vimra::screen {

// Waits for a key. Ctrl-Break arrives as 3. On an RC machine the national
// keys are translated to the Danish letters of code page 865.
std::uint8_t GetKey();

// True when GetKey would answer at once. Never blocks.
bool KeyWaiting();

// Until a key is waiting or the time has passed; the key stays for GetKey.
// A wait, not a poll: a window sleeps meanwhile, and a headless session
// takes its shots and plays its waits.
void WaitForKey(std::int32_t hundredths);
void WaitForKeyMs(std::int32_t milliseconds);

// The character of the ordinary key GetKey would answer next, without
// taking it; 0 for none, or when that key is an extended one.
std::uint8_t PeekKey();

}  // namespace vimra::screen
