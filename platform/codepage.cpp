#include "platform/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace vimra::platform {

namespace {

// One conversion through iconv; an input sequence that cannot be converted
// is replaced by the fallback and skipped.
std::string Convert(const char* to, const char* from, std::string_view text, char fallback) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
  std::string out;
  // Only a first guess at the size; the extra 4 keep the buffer from being empty, and the loop
  // doubles it when iconv reports it full.
  out.resize(text.size() * 4 + 4);
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* dst = out.data();
  std::size_t outLeft = out.size();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      // Resizing may move the storage, so the write position is kept as an offset and dst is
      // rebuilt from it.
      const std::size_t used = static_cast<std::size_t>(dst - out.data());
      out.resize(out.size() * 2);
      dst = out.data() + used;
      outLeft = out.size() - used;
      continue;
    }
    // EILSEQ or EINVAL: skip one byte of a broken sequence, or one whole
    // character that the target cannot hold.
    std::size_t skip = 1;
    if (errno == EILSEQ && std::string_view(from) == "UTF-8") {
      const unsigned char lead = static_cast<unsigned char>(*in);
      // The lead byte gives the length, so one missing character yields one question mark: the
      // euro sign, E2 82 AC, is skipped as 3 bytes. The length is cut to what is left, or inLeft
      // would wrap around.
      skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (skip > inLeft) skip = inLeft;
    }
    in += skip;
    inLeft -= skip;
    if (outLeft == 0) {
      const std::size_t used = static_cast<std::size_t>(dst - out.data());
      out.resize(out.size() * 2);
      dst = out.data() + used;
      outLeft = out.size() - used;
    }
    *dst++ = fallback;
    --outLeft;
  }
  out.resize(static_cast<std::size_t>(dst - out.data()));
  iconv_close(cd);
  return out;
}

bool IsUtf8WithNonAscii(std::string_view text) {
  bool beyondAscii = false;
  for (char c : text) beyondAscii |= static_cast<unsigned char>(c) >= 0x80;
  if (!beyondAscii) return false;
  iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  bool valid = true;
  char buffer[4096];
  while (inLeft > 0 && valid) {
    char* dst = buffer;
    std::size_t outLeft = sizeof buffer;
    // The decoded output is thrown away; a full buffer only means another round, which starts at
    // its beginning again. A sequence cut off at the end of the text counts as invalid.
    if (iconv(cd, &in, &inLeft, &dst, &outLeft) == static_cast<std::size_t>(-1) && errno != E2BIG) valid = false;
  }
  iconv_close(cd);
  return valid;
}

}  // namespace

std::string TextFileToCp865(std::string_view bytes) {
  if (!IsUtf8WithNonAscii(bytes)) return std::string(bytes);
  constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
  // The mark's own bytes are beyond ASCII, so a file with a mark and otherwise plain ASCII also
  // gets here and loses it.
  if (bytes.starts_with(ByteOrderMark)) bytes.remove_prefix(ByteOrderMark.size());
  return Utf8ToCp865(bytes);
}

// ASCII reads the same in both, and a conversion that is opened loads its
// module first: a command whose names and texts are all ASCII starts without.
bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string Cp865ToUtf8(std::string_view text) {
  return IsAscii(text) ? std::string(text) : Convert("UTF-8", "CP865", text, '?');
}

std::string Utf8ToCp865(std::string_view text) {
  return IsAscii(text) ? std::string(text) : Convert("CP865", "UTF-8", text, '?');
}

}  // namespace vimra::platform
