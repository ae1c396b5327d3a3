// The one upper-casing of the system: names, keywords, keys and settings are
// all compared after it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vimra::platform {

// a-z to A-Z and the cp865 letters æ ø å to Æ Ø Å; every other byte unchanged.
constexpr std::uint8_t UpCaseDanish(std::uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 32);
  if (c == 145) return 146;  // æ
  if (c == 155) return 157;  // ø
  if (c == 134) return 143;  // å
  return c;
}

inline char UpCaseDanish(char c) {
  return static_cast<char>(UpCaseDanish(static_cast<std::uint8_t>(c)));
}

std::string UpCaseDanish(std::string_view text);

}  // namespace vimra::platform
