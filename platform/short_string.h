// A length-prefixed byte string of at most N characters, for records that
// live on the heap arena and so must not own memory.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vimra::platform {

template <std::size_t N>
struct ShortString {
  static_assert(N <= 255);
  std::uint8_t length = 0;
  std::array<char, N> chars{};

  // Keeps the first N characters.
  void Assign(std::string_view text) {
    length = static_cast<std::uint8_t>(std::min(text.size(), N));
    std::copy_n(text.begin(), length, chars.begin());
  }
  void Append(char c) {
    if (length < N) chars[length++] = c;
  }
  std::string_view View() const { return std::string_view(chars.data(), length); }
  std::string Str() const { return std::string(View()); }
  bool Empty() const { return length == 0; }
};

}  // namespace vimra::platform
