// Code page 865 <-> UTF-8 in the browser, whose iconv has no code page 865:
// a table of its 128 upper codes, the lower half being ASCII. It answers as
// the desktop's iconv does, a '?' for what cannot be converted.
#include "platform/codepage.h"

#include <array>
#include <cstdint>

namespace vimra::platform {

namespace {

// The position is the mapping: entry i belongs to byte 0x80 + i, and both directions read this one
// table, so an entry moved or left out shifts the bytes after it. Entry 27 is 0x00F8, which makes
// byte 155 the letter ø.
constexpr std::array<char16_t, 128> UpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00A4, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Three bytes are enough, since every code in the table lies below 0x10000. U+00F8 takes the
// middle branch and becomes C3 B8.
void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Searches the table backwards from code to byte: 0x00F8 is found at index 27 and gives 0x80 + 27
// = 155.
char Cp865Of(std::uint32_t code) {
  if (code < 0x80) return static_cast<char>(code);
  for (std::size_t i = 0; i < UpperHalf.size(); ++i)
    if (UpperHalf[i] == code) return static_cast<char>(0x80 + i);
  return '?';
}

// As strict as the desktop's iconv: no overlong forms, no surrogates,
// nothing beyond U+10FFFF.
bool IsUtf8WithNonAscii(std::string_view text) {
  bool beyondAscii = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    beyondAscii = true;
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) return false;
    // The shift leaves just the payload bits of the lead byte: 0x1F for a length of 2, 0x0F for 3,
    // 0x07 for 4.
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    // The smallest code that needs this many bytes; C0 80 would decode to 0, below 0x80, and is
    // refused as overlong.
    const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return beyondAscii;
}

}  // namespace

std::string TextFileToCp865(std::string_view bytes) {
  // Plain ASCII is the same in both encodings, and a single invalid sequence makes the whole text
  // count as not UTF-8. Either way the bytes come back unchanged, so Danish text already in the
  // code page is not converted a second time.
  if (!IsUtf8WithNonAscii(bytes)) return std::string(bytes);
  constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
  // The mark has no entry in the table and would otherwise turn into a '?' at the start of the
  // text.
  if (bytes.starts_with(ByteOrderMark)) bytes.remove_prefix(ByteOrderMark.size());
  return Utf8ToCp865(bytes);
}

std::string Cp865ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    AppendUtf8(out, byte < 0x80 ? byte : UpperHalf[byte - 0x80]);
  }
  return out;
}

std::string Utf8ToCp865(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // A continuation byte (0x80 to 0xBF) cannot start a character; its length of 0 sends it to the
    // broken case below.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    std::uint32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    // Checked before the loop reads on, so a sequence cut off by the end of the text is never read
    // past it.
    bool whole = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; whole && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      whole = (next & 0xC0) == 0x80;
      code = code << 6 | (next & 0x3F);
    }
    // A broken sequence costs one byte, as iconv skips it.
    if (!whole) {
      out += '?';
      ++i;
      continue;
    }
    // A whole character without an entry costs one '?' for all its bytes: E2 82 AC gives one,
    // while E2 82 at the end of the text gives two.
    out += Cp865Of(code);
    i += length;
  }
  return out;
}

}  // namespace vimra::platform
