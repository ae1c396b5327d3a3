#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>

namespace vimra::platform {

namespace {

// One conversion through iconv; an input sequence that cannot be converted
// is replaced by the fallback and skipped.
std::string Convert(const char* to, const char* from, std::string_view text, char fallback) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
  std::string out;
  out.resize(text.size() * 4 + 4);
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* dst = out.data();
  std::size_t outLeft = out.size();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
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

}  // namespace

std::string Cp865ToUtf8(std::string_view text) { return Convert("UTF-8", "CP865", text, '?'); }

std::string Utf8ToCp865(std::string_view text) { return Convert("CP865", "UTF-8", text, '?'); }

}  // namespace vimra::platform
