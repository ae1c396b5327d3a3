#include "workbench/clipboard_text.h"

#include "platform/codepage.h"
#include "workbench/model_state.h"
#include "workbench/text_buffer.h"

namespace vimra::workbench {

namespace {

constexpr int TabWidth = 8;

}  // namespace

PastedText TextFromClipboard(std::string_view utf8, int firstColumn) {
  PastedText paste;
  paste.lines.emplace_back();
  paste.replaced.push_back(0);
  int column = firstColumn;
  std::size_t converted = 0;
  auto add = [&](char c, bool replacement) {
    paste.lines.back() += c;
    ++converted;
    ++column;
    if (replacement) ++paste.replaced.back();
  };
  auto endLine = [&] {
    paste.lines.emplace_back();
    paste.replaced.push_back(0);
    converted += 2;
    column = 0;
  };
  std::size_t at = 0;
  // Nothing beyond what the buffer can hold can be kept, however much the
  // clipboard brings.
  while (at < utf8.size() && converted <= lang::TextBufferSize) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    if (lead == '\r' || lead == '\n') {
      at += lead == '\r' && at + 1 < utf8.size() && utf8[at + 1] == '\n' ? 2 : 1;
      endLine();
      continue;
    }
    if (lead == '\t') {
      ++at;
      do add(' ', false);
      while (column % TabWidth != 0);
      continue;
    }
    if (lead < 0x80) {
      ++at;
      const bool control = lead < 32 || lead == 127;
      add(control ? '?' : static_cast<char>(lead), control);
      continue;
    }
    const std::size_t length = platform::Utf8SequenceLength(utf8, at);
    if (length == 0) {
      ++at;
      add('?', true);
      continue;
    }
    const std::string byte = platform::Utf8ToCp865(utf8.substr(at, length));
    at += length;
    // Code page 865 has no control characters above 127, so any byte below
    // 32 here would be a conversion's accident.
    const bool mapped = byte.size() == 1 && byte[0] != '?' && static_cast<unsigned char>(byte[0]) >= 128;
    add(mapped ? byte[0] : '?', !mapped);
  }
  paste.incomplete = at < utf8.size();
  // A line read only in part cannot go in whole; the lines before it were
  // ended.
  paste.endsWithLineEnd = paste.lines.size() > 1 && (paste.incomplete || paste.lines.back().empty());
  if (paste.endsWithLineEnd) {
    paste.lines.pop_back();
    paste.replaced.pop_back();
  }
  return paste;
}

std::string ClipboardFromText(TextBuffer& text) {
  bool cut = false;
  const int end = TextEnd(text, cut);
  std::string lines;
  for (int p = 1; p < end; ++p) {
    const char c = static_cast<char>(text[static_cast<std::size_t>(p - 1)]);
    if (c != '\r') lines += c;
  }
  return platform::Cp865ToUtf8(lines);
}

}  // namespace vimra::workbench
