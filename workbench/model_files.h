// Model texts on disk and in their buffers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vimra::workbench {

// A model text lives in a buffer of 2000 bytes; its lines end with CR LF and
// the text ends with CR LF and the end mark 26. The empty text is CR LF 26.
inline constexpr std::size_t TextBufferSize = 2000;

enum class TextLoad {
  NotOpened,  // the text is left as it was
  Empty,      // the file gave no character
  Loaded,
  Cut,        // longer than the buffer: its end is lost
};

// Reads a model text file (cp865, or UTF-8 as TextFileToCp865 takes it; no
// end mark) into text in buffer form:
// up to the file's end or its first character 26; CR LF 26 are put behind
// the last character unless that is a LF, which gets only the end mark. A
// text too long for the buffer keeps the whole lines that fit.
TextLoad LoadModelText(std::string_view dosName, std::string& text);

// The buffer form of a text given as file contents.
TextLoad TextFromFileContents(std::string_view contents, std::string& text);

// A model name as a file name: every letter whose upper case is Æ, Ø or Å
// becomes "ae", "oe" or "aa".
std::string AsciiFileName(std::string_view name);

// The three files of model N: N.mod, N.vrd, N.par. A name with a dot keeps
// it, and the part after the dot is cut to three characters, so "HENFALD.d"
// names HENFALD.dmo, .dvr and .dpa.
struct ModelFileNamesRecord {
  std::string model;
  std::string values;
  std::string parameters;
};
ModelFileNamesRecord ModelFileNames(std::string_view name);

}  // namespace vimra::workbench
