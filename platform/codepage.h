// Code page 865 at the edges: texts are cp865 bytes inside the program and
// UTF-8 wherever they meet the host (terminal, file names, arguments).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vimra::platform {

// The length of the UTF-8 sequence that begins at `at`, when it has the
// form of one (a lead byte C2-F4 and its continuation bytes, all there); 0
// otherwise. What it encodes is not looked at.
inline std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
  return length;
}

std::string Cp865ToUtf8(std::string_view text);
// Characters without a cp865 form become '?'.
std::string Utf8ToCp865(std::string_view text);

// The bytes of a text file as cp865 text. A file that is valid UTF-8 and
// holds a character beyond ASCII was written by an editor of today: it is
// converted, a byte-order mark in front skipped, and a character cp865 lacks
// becomes '?' (which the model language does not accept). Any other file is
// cp865 already and stays as it is.
std::string TextFileToCp865(std::string_view bytes);

// Latin-1 (ISO 8859-1) text as cp865: each byte is the code point of its
// character, so it goes through its UTF-8 form; one cp865 lacks becomes '?'.
inline std::string Latin1ToCp865(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size() * 2);
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x80) {
      utf8 += c;
    } else {
      utf8 += static_cast<char>(0xC0 | code >> 6);
      utf8 += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return Utf8ToCp865(utf8);
}

}  // namespace vimra::platform
