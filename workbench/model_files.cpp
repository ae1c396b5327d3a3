#include "workbench/model_files.h"

#include "platform/dos.h"

namespace vimra::workbench {

TextLoad TextFromFileContents(std::string_view contents, std::string& text) {
  const std::size_t endMark = contents.find('\x1a');
  if (endMark != std::string_view::npos) contents = contents.substr(0, endMark);
  TextLoad result = contents.empty() ? TextLoad::Empty : TextLoad::Loaded;
  const bool endsWithLineFeed = !contents.empty() && contents.back() == '\n';
  if (contents.size() + (endsWithLineFeed ? 1 : 3) > TextBufferSize) {
    // Keep the whole lines that fit in front of the end mark; a single line
    // longer than the buffer is cut where the buffer ends.
    contents = contents.substr(0, TextBufferSize - 3);
    const std::size_t lastLineEnd = contents.rfind('\n');
    text.assign(lastLineEnd == std::string_view::npos ? contents : contents.substr(0, lastLineEnd + 1));
    text += lastLineEnd == std::string_view::npos ? "\r\n\x1a" : "\x1a";
    return TextLoad::Cut;
  }
  text.assign(contents);
  text += endsWithLineFeed ? "\x1a" : "\r\n\x1a";
  return result;
}

TextLoad LoadModelText(std::string_view dosName, std::string& text) {
  std::string contents;
  if (!platform::ReadFileBytes(dosName, contents)) return TextLoad::NotOpened;
  return TextFromFileContents(contents, text);
}

}  // namespace vimra::workbench
