// The window's size as the user last left it, kept in a small file of the
// user's own (the user's data directory), never beside the models: a window
// nobody resized writes nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vimra::platform::display {

struct WindowSize {
  int width = 0;
  int height = 0;
  bool operator==(const WindowSize&) const = default;
};

// The file's text, "VINDUE:1280x960" and a line end; nullopt for any other
// text or for a size no screen has.
std::optional<WindowSize> ParseWindowSize(std::string_view text);
std::string WindowSizeText(WindowSize size);

// Read from and written to the user's data directory; a write goes through
// a new file and a rename, and a failure says so on standard error.
std::optional<WindowSize> LoadWindowSize();
bool SaveWindowSize(WindowSize size);

}  // namespace vimra::platform::display
