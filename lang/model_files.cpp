#include "lang/model_files.h"

#include "platform/codepage.h"
#include "platform/danish_case.h"
#include "platform/dos.h"

namespace vimra::lang {

TextLoad TextFromFileContents(std::string_view fileContents, std::string& text) {
  const std::string decoded = platform::TextFileToCp865(fileContents.substr(0, fileContents.find('\x1a')));
  std::string_view contents = decoded;
  // The buffer's lines end with CR LF, and the editor takes nothing else for
  // a line end: a file written on Linux ends them with LF alone, one from an
  // old Macintosh with CR alone.
  std::string withLineEnds;
  if (contents.find_first_of("\r\n") != std::string_view::npos) {
    withLineEnds.reserve(contents.size() + contents.size() / 8);
    for (std::size_t i = 0; i < contents.size(); ++i) {
      if (contents[i] != '\r' && contents[i] != '\n') {
        withLineEnds += contents[i];
        continue;
      }
      if (contents[i] == '\r' && i + 1 < contents.size() && contents[i + 1] == '\n') ++i;
      withLineEnds += "\r\n";
    }
    contents = withLineEnds;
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
  switch (platform::ReadFileUpTo(dosName, LargestModelFile, contents)) {
    case platform::FileRead::NotOpened:
    case platform::FileRead::Failed: return TextLoad::NotOpened;
    case platform::FileRead::TooLarge: return TextLoad::TooLarge;
    case platform::FileRead::Read: break;
  }
  return TextFromFileContents(contents, text);
}

std::string AsciiFileName(std::string_view name) {
  bool capitals = false, smallLetters = false;
  for (const char c : name) {
    capitals |= c >= 'A' && c <= 'Z';
    smallLetters |= c >= 'a' && c <= 'z';
  }
  std::string ascii;
  for (const char c : name) {
    const auto upper = static_cast<unsigned char>(platform::UpCaseDanish(c));
    if (upper != 146 && upper != 157 && upper != 143) {
      ascii += c;
      continue;
    }
    std::string pair = upper == 146 ? "ae" : upper == 157 ? "oe" : "aa";
    const bool capital = static_cast<unsigned char>(c) == upper;
    // Among small letters a capital is one only in its first letter.
    if (!smallLetters && (capitals || capital)) pair = platform::UpCaseDanish(pair);
    else if (capital) pair[0] = platform::UpCaseDanish(pair[0]);
    ascii += pair;
  }
  return ascii;
}

namespace {

// The three files of a name whose own part, from nameStart on, is spelled as
// it is to stand in the file names.
ModelFileNamesRecord WithExtensions(std::string base, std::size_t nameStart) {
  const std::size_t dot = base.find('.', nameStart);
  if (dot == std::string::npos) base += '.';
  const std::size_t extensionStart = (dot == std::string::npos ? base.size() - 1 : dot) + 1;
  auto withExtension = [&](std::string_view extension) {
    return (base + std::string(extension)).substr(0, extensionStart + 3);
  };
  return ModelFileNamesRecord{withExtension("mod"), withExtension("vrd"), withExtension("par"), withExtension("ani")};
}

std::size_t NameStart(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  return slash == std::string_view::npos ? 0 : slash + 1;
}

bool AnyExists(const ModelFileNamesRecord& files) {
  return platform::NameExists(files.model) || platform::NameExists(files.values) ||
         platform::NameExists(files.parameters);
}

}  // namespace

std::string BesideModelFile(std::string_view modelFile, std::string_view extension) {
  const std::size_t dot = modelFile.rfind('.');
  const std::size_t folder = modelFile.find_last_of("/\\");
  const bool hasExtension = dot != std::string_view::npos && (folder == std::string_view::npos || dot > folder);
  return std::string(modelFile.substr(0, hasExtension ? dot : modelFile.size())) + std::string(extension);
}

ModelFileNamesRecord ModelFileNames(std::string_view name) {
  // Only the model's own name becomes a file name; the directories in front
  // of it are the user's, and stay as they are.
  const std::size_t nameStart = NameStart(name);
  return WithExtensions(std::string(name.substr(0, nameStart)) + AsciiFileName(name.substr(nameStart)), nameStart);
}

ModelFileNamesRecord ExistingModelFiles(std::string_view name) {
  const ModelFileNamesRecord files = ModelFileNames(name);
  if (AnyExists(files)) return files;
  const ModelFileNamesRecord asTyped = WithExtensions(std::string(name), NameStart(name));
  return AnyExists(asTyped) ? asTyped : files;
}

}  // namespace vimra::lang
