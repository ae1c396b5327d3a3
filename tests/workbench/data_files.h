// The files of the data folder as the tests read them: bytes, CR LF lines,
// and what a help window shows of them.
#pragma once

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vimra::workbench::testing {

inline const std::string DataFolder = VIMRA_FIXTURES "/../data/";

// A line of a help file or a demonstration text shows in full in a half of
// a screen 640 pixels wide (8-pixel cells, less the frame).
inline constexpr std::size_t MostColumns = 38;

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of a text whose lines end with CR LF; a CR or LF outside such a
// pair stays in its line.
inline std::vector<std::string> SplitCrLfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// A line that opens a help section: "//" and one character.
inline bool IsSectionLine(const std::string& line) { return line.size() == 3 && line.compare(0, 2, "//") == 0; }

}  // namespace vimra::workbench::testing
