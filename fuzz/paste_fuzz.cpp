// Arbitrary bytes as a model text and a clipboard's text pasted into it. The
// first byte says where the model text ends (in 16ths of the input), the
// second on which line and the third at which column the paste goes in.
// Whatever the clipboard holds, the text keeps its form: an end mark inside
// the buffer behind CR LF, and no line longer than the editor holds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "workbench/clipboard_text.h"
#include "lang/model_files.h"
#include "workbench/text_buffer.h"

namespace {

using namespace vimra::workbench;

void Check(const TextBuffer& text) {
  int mark = 0;
  for (int p = 1; p <= TextSize && mark == 0; ++p)
    if (text[static_cast<std::size_t>(p - 1)] == EndMark) mark = p;
  if (mark < 3 || text[static_cast<std::size_t>(mark - 3)] != CarriageReturn ||
      text[static_cast<std::size_t>(mark - 2)] != LineFeed)
    std::abort();
  int length = 0;
  for (int p = 1; p < mark; ++p) {
    const std::uint8_t c = text[static_cast<std::size_t>(p - 1)];
    if (c == CarriageReturn || c == LineFeed) length = 0;
    else if (++length > MaxLineLength) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 3, size - 3);
  const std::size_t split = std::min(input.size(), input.size() * (data[0] % 17) / 16);
  // A file's text, its lines ended by CR LF, LF or CR alone, none beyond the
  // editor's longest.
  std::string file;
  std::size_t run = 0;
  for (const char c : input.substr(0, split)) {
    run = c == '\n' || c == '\r' ? 0 : run + 1;
    if (run > MaxLineLength) {
      file += "\r\n";
      run = 1;
    }
    file += c;
  }
  std::string buffered;
  vimra::lang::TextFromFileContents(file, buffered);
  TextBuffer text;
  text.fill(EndMark);
  for (std::size_t i = 0; i < std::min(buffered.size(), text.size()); ++i) text[i] = static_cast<std::uint8_t>(buffered[i]);

  EditorState s{text};
  // The editor's own way to a line: LoadLine from its start, line by line.
  s.lineStart = 1;
  LoadLine(s);
  for (int line = 1; line < data[1] % 64 && !IsAfterText(s); ++line) {
    s.lineStart = s.nextStart;
    ++s.line;
    LoadLine(s);
  }
  s.cursor = data[2];
  const PastedText paste = TextFromClipboard(input.substr(split), s.cursor);
  PasteLines(s, paste.lines, paste.replaced, paste.endsWithLineEnd);
  Check(text);
  StoreLine(s);
  Check(text);
  if (ClipboardFromText(text).size() > 4 * vimra::lang::TextBufferSize) std::abort();
  return 0;
}
