// Help windows: a section of a help file, or lines the caller prepared,
// shown over one half of the screen.
#pragma once

#include <string_view>

namespace vimra::workbench {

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
