// Model texts on disk and in their buffers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vimra::lang {

// A model text lives in a buffer of 2000 bytes; its lines end with CR LF and
// the text ends with CR LF and the end mark 26. The empty text is CR LF 26.
inline constexpr std::size_t TextBufferSize = 2000;

enum class TextLoad {
  NotOpened,  // the text is left as it was
  Empty,      // the file gave no character
  Loaded,
  Cut,        // longer than the buffer: its end is lost
  TooLarge,   // the file cannot hold a text the buffer takes: not read, the text left as it was
};

// A text the buffer holds takes at most three bytes a character in a file
// (UTF-8, a byte-order mark in front); a larger file is no model text.
inline constexpr std::size_t LargestModelFile = 4 * TextBufferSize;

// Reads a model text file (cp865, or UTF-8 as TextFileToCp865 takes it; no
// end mark) into text in buffer form:
// up to the file's end or its first character 26; CR LF 26 are put behind
// the last character unless that is a LF, which gets only the end mark. A
// text too long for the buffer keeps the whole lines that fit. A file
// larger than LargestModelFile is not read.
TextLoad LoadModelText(std::string_view dosName, std::string& text);

// The buffer form of a text given as file contents. CR LF, LF and CR alone
// all end a line.
TextLoad TextFromFileContents(std::string_view contents, std::string& text);

// A model name as a file name: every letter whose upper case is Æ, Ø or Å
// becomes AE, OE or AA in the case of the name's other letters: AE among
// capitals; among small letters ae, and Ae for a capital; with no other
// letters, AE or ae. However the name is typed, it names the same file, as
// names are found whatever their case.
std::string AsciiFileName(std::string_view name);

// The files of model N: N.mod, N.vrd, N.par and its animation N.ani. A name with a dot keeps
// it, and the part after the dot is cut to three characters, so "HENFALD.d"
// names HENFALD.dmo, .dvr, .dpa and .dan. N may have directories in front, which
// are kept as they are: only the model's own name is an AsciiFileName.
// The model file's name with the extension (".CSV") in place of its own:
// a file of the model's beside it that the model's set does not hold.
std::string BesideModelFile(std::string_view modelFile, std::string_view extension);

struct ModelFileNamesRecord {
  std::string model;
  std::string values;
  std::string parameters;
  std::string animation;
};
ModelFileNamesRecord ModelFileNames(std::string_view name);
// The files model N has on the disk: its ModelFileNames, unless none of them
// exists and files of N with Æ, Ø or Å as they are do (as a DOS machine
// names them); then those. With no file at all, the ModelFileNames.
ModelFileNamesRecord ExistingModelFiles(std::string_view name);

}  // namespace vimra::lang
