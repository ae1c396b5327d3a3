/*
 * Turns a window size into one line of text and back, and keeps that line in the user's data
 * directory. LoadWindowSize hands the file's text to ParseWindowSize, which takes it whole or not
 * at all. A missing, unreadable or damaged file all give nullopt, so the caller needs one
 * fallback.
 */
#include "graphics/display/window_size.h"

#include <charconv>
#include <fstream>
#include <span>

#include "platform/dos.h"
#include "platform/safe_files.h"

namespace vimra::platform::display {

namespace {

constexpr std::string_view Key = "VINDUE:";
constexpr std::string_view FileName = "vindue.txt";
// Beyond any screen: a larger number is a damaged file, not a size.
constexpr int LargestSide = 16384;
// A file far larger than the one line is not this file.
constexpr std::size_t LargestFile = 64;

// Takes the number off the front and leaves the rest: "1280x960" gives 1280 and leaves "x960". On
// false the text has not moved, but side may already hold the refused number.
bool ReadSide(std::string_view& text, int& side) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), side);
  if (error != std::errc{} || end == text.data() || side < 1 || side > LargestSide) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

std::string FilePath() {
  // The name is appended without a separator, so the directory has to end in one.
  const std::string directory = UserDataDirectory();
  return directory.empty() ? std::string() : directory + std::string(FileName);
}

}  // namespace

std::optional<WindowSize> ParseWindowSize(std::string_view text) {
  if (!text.starts_with(Key)) return std::nullopt;
  text.remove_prefix(Key.size());
  WindowSize size;
  if (!ReadSide(text, size.width) || !text.starts_with('x')) return std::nullopt;
  text.remove_prefix(1);
  if (!ReadSide(text, size.height)) return std::nullopt;
  // CR LF, either alone or no line end will do; anything after that refuses the text.
  if (text.starts_with('\r')) text.remove_prefix(1);
  if (text.starts_with('\n')) text.remove_prefix(1);
  if (!text.empty()) return std::nullopt;
  return size;
}

std::string WindowSizeText(WindowSize size) {
  return std::string(Key) + std::to_string(size.width) + "x" + std::to_string(size.height) + "\r\n";
}

std::optional<WindowSize> LoadWindowSize() {
  const std::string path = FilePath();
  if (path.empty() || !FileExists(path)) return std::nullopt;
  std::ifstream file(HostPath(path), std::ios::binary);
  std::string text;
  char c = 0;
  while (text.size() <= LargestFile && file.get(c)) text += c;
  return ParseWindowSize(text);
}

bool SaveWindowSize(WindowSize size) {
  const std::string path = FilePath();
  const NewFile file{path, WindowSizeText(size)};
  // The order matters: without a path nothing is created, and the directory must exist before the
  // file is put there.
  if (!path.empty() && MakeDirectory(UserDataDirectory()) && ReplaceFileSet(std::span(&file, 1))) return true;
  WriteStderrLine("Vimra II: vinduets st\x9brrelse kunne ikke gemmes" +
                  (path.empty() ? std::string(".") : " i " + path + "."));
  return false;
}

}  // namespace vimra::platform::display
