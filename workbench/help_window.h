// Help windows: a section of a help file, or lines the caller prepared,
// shown over one half of the screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vimra::workbench {

inline constexpr int HelpLineCount = 23;
inline constexpr std::size_t HelpLineLength = 50;
// What a row of the help window shows; the help files keep to it.
inline constexpr int HelpWindowColumns = 38;

struct HelpRecord {
  std::array<std::string, HelpLineCount> HelpLines;
  bool HelpShown = false;
  std::uint8_t HelpKey = 0;  // scan code of the key that opened a help that stays open
};

// Entry i (0..22) := text cut to 50 characters; other i are ignored.
void SetHelpLine(int i, std::string_view text);
void ClearHelpLines();

// name: "hjaelp.3" is the section //3 of hjaelp.hlp in the home directory;
// a whole number n shows the first n prepared HelpLines. keep: the window
// stays open while the user works on; otherwise one key closes it.
void ShowHelp(std::string_view name, bool keep);
void CloseHelp();

// Reads the section into HelpLines (at most 23 lines, each cut to 50
// characters, the first character 16 shown as 26); the number of lines,
// 0 when the file or the section is missing.
int ReadHelpSection(std::string_view name);

}  // namespace vimra::workbench
