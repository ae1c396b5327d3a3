/*
 * Hands out BIOS keys one byte at a time, holding an extended key's scan code in
 * Screen().pendingScanCode until the next GetKey call. While it is set, GetKey and the wait return
 * without asking the BIOS, and PeekKey answers 0. A caller that gets 0 must therefore call GetKey
 * again before reading another key.
 */
#include "screen/keyboard.h"

#include <algorithm>
#include <array>
#include <utility>

#include "graphics/bios.h"
#include "screen/keys.h"
#include "screen/low_level.h"
#include "screen/screen_state.h"

namespace vimra::screen {

namespace {

// The RC keyboard delivers the Danish letters on the bracket keys and the
// brackets on $ % & and three codes above 250.
constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 12> RcKeyTranslation{{
    {91, 146}, {92, 157}, {93, 143}, {123, 145}, {124, 155}, {125, 134},
    {36, 91}, {37, 92}, {38, 93}, {251, 123}, {252, 124}, {253, 125},
}};

// One lookup, not repeated: 36 becomes 91 and stays 91, although a 91 from the keyboard becomes
// 146.
std::uint8_t TranslateRcKey(std::uint8_t c) {
  for (auto it = RcKeyTranslation.rbegin(); it != RcKeyTranslation.rend(); ++it)
    if (it->first == c) return it->second;
  return c;
}

}  // namespace

std::uint8_t GetKey() {
  if (Screen().pendingScanCode != 0) {
    const std::uint8_t scan = Screen().pendingScanCode;
    Screen().pendingScanCode = 0;
    return scan;
  }
  const platform::BiosKey key = platform::BiosReadKey();
  // With character and scan code both 0 the key counts as Ctrl-Break; nothing is left pending, so
  // no second call follows.
  if (key.character == 0) {
    Screen().pendingScanCode = key.scanCode;
    return key.scanCode == 0 ? KeyCtrlBreak : 0;
  }
  return IsRcMachine() ? TranslateRcKey(key.character) : key.character;
}

bool KeyWaiting() { return Screen().pendingScanCode != 0 || platform::BiosKeyAvailable(); }

void WaitForKey(std::int32_t hundredths) { WaitForKeyMs(std::max(hundredths, 0) * 10); }

void WaitForKeyMs(std::int32_t milliseconds) {
  if (Screen().pendingScanCode == 0) platform::BiosWaitForKey(std::max(milliseconds, 0));
}

std::uint8_t PeekKey() {
  platform::BiosKey key;
  if (Screen().pendingScanCode != 0 || !platform::BiosPeekKey(key)) return 0;
  return IsRcMachine() ? TranslateRcKey(key.character) : key.character;
}

}  // namespace vimra::screen
