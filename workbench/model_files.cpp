#include "workbench/model_files.h"

#include "platform/codepage.h"
#include "platform/dos.h"
#include "platform/danish_case.h"

namespace vimra::workbench {

TextLoad TextFromFileContents(std::string_view fileContents, std::string& text) {
  const std::string decoded = platform::TextFileToCp865(fileContents.substr(0, fileContents.find('\x1a')));
  std::string_view contents = decoded;
  // A file written on Linux ends its lines with LF alone; the buffer's lines
  // end with CR LF, and the editor would take a bare LF for no line end.
  std::string withCarriageReturns;
  if (contents.find('\n') != std::string_view::npos) {
    withCarriageReturns.reserve(contents.size() + contents.size() / 8);
    for (std::size_t i = 0; i < contents.size(); ++i) {
      if (contents[i] == '\n' && (i == 0 || contents[i - 1] != '\r')) withCarriageReturns += '\r';
      withCarriageReturns += contents[i];
    }
    contents = withCarriageReturns;
  }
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

std::string AsciiFileName(std::string_view name) {
  std::string ascii;
  for (char c : name) {
    switch (static_cast<unsigned char>(platform::UpCaseDanish(c))) {
      case 146: ascii += "ae"; break;  // Æ
      case 157: ascii += "oe"; break;  // Ø
      case 143: ascii += "aa"; break;  // Å
      default: ascii += c; break;
    }
  }
  return ascii;
}

ModelFileNamesRecord ModelFileNames(std::string_view name) {
  std::string base = AsciiFileName(name);
  // Only the file's own name counts, not the directories in front of it.
  const std::size_t slash = base.find_last_of("/\\");
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = base.find('.', nameStart);
  if (dot == std::string::npos) base += '.';
  const std::size_t extensionStart = (dot == std::string::npos ? base.size() - 1 : dot) + 1;
  auto withExtension = [&](std::string_view extension) {
    return (base + std::string(extension)).substr(0, extensionStart + 3);
  };
  return ModelFileNamesRecord{withExtension("mod"), withExtension("vrd"), withExtension("par")};
}

}  // namespace vimra::workbench
