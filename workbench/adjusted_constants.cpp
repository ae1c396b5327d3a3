/*
 * Keeps the names of the constants chosen for the adjust panel in a small text file and in the
 * session. ReadAdjustedConstants fills the session's list when a model is read, through
 * ParseAdjustedConstants. On a save, AddAdjustedConstantsFile contributes the file if there are
 * names, and RemoveStaleAdjustedConstants is for afterwards, when there are none.
 */
#include "workbench/adjusted_constants.h"

#include <algorithm>

#include "platform/dos.h"
#include "workbench/session.h"

namespace vimra::workbench {

namespace {

// As long as a variable's name may be.
constexpr std::size_t LongestName = 15;
// Three names and their line ends; anything longer is no file of ours.
constexpr std::size_t LargestFile = 256;

// Bytes from 128 up count as letters, since the Danish letters lie there in the DOS character set.
bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 128; }

}  // namespace

std::string AdjustedConstantsFileName(const lang::ModelFileNamesRecord& files) {
  std::string name = files.parameters;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return name + ".jus";
  // The first character of the extension decides: FALD.PAR gives FALD.JUS, fald.par gives
  // fald.jus.
  const bool upper = dot + 1 < name.size() && name[dot + 1] >= 'A' && name[dot + 1] <= 'Z';
  return name.substr(0, dot) + (upper ? ".JUS" : ".jus");
}

std::vector<std::string> ParseAdjustedConstants(std::string_view text) {
  std::vector<std::string> names;
  while (!text.empty() && names.size() < MostAdjustedConstants) {
    const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
    std::string_view line = text.substr(0, end);
    // Takes off one character of the line end. After CR LF the LF is left and makes an empty line,
    // which is passed over below.
    text.remove_prefix(std::min(end + 1, text.size()));
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) continue;
    line = line.substr(first, line.find_last_not_of(' ') - first + 1);
    if (line.size() > LongestName || !IsLetter(static_cast<unsigned char>(line[0]))) continue;
    // A blank inside the line means more than one word, which is no name.
    if (line.find(' ') != std::string_view::npos) continue;
    names.emplace_back(line);
  }
  return names;
}

std::string AdjustedConstantsText(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + "\r\n";
  return text;
}

void ReadAdjustedConstants(const lang::ModelFileNamesRecord& files) {
  // Emptied before the read, so that a missing or oversized file does not leave the previous
  // model's choice standing.
  Session().adjustChoice = {};
  std::string bytes;
  if (platform::ReadFileUpTo(AdjustedConstantsFileName(files), LargestFile, bytes) == platform::FileRead::Read)
    Session().adjustChoice.constants = ParseAdjustedConstants(bytes);
}

void AddAdjustedConstantsFile(const lang::ModelFileNamesRecord& files, std::vector<platform::NewFile>& set) {
  if (Session().adjustChoice.constants.empty()) return;
  set.push_back({AdjustedConstantsFileName(files), AdjustedConstantsText(Session().adjustChoice.constants)});
}

void RemoveStaleAdjustedConstants(const lang::ModelFileNamesRecord& files) {
  if (!Session().adjustChoice.constants.empty()) return;
  const std::string name = AdjustedConstantsFileName(files);
  if (platform::FileExists(name)) platform::DeleteFile(name);
}

}  // namespace vimra::workbench
