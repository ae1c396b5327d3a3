// What the browser's page offers the program besides the picture and the
// keys (web_display.cpp; only in the browser build).
#pragma once

#include <string_view>

namespace vimra::platform::display {

// The bytes offered to the user as a download under the file name (UTF-8).
void OfferDownload(std::string_view fileName, std::string_view bytes);

// The clipboard: a text (UTF-8) put there, and what the user pastes into the
// page handed to the hook. Without a hook a paste is ignored.
void WriteClipboard(std::string_view utf8);
using PasteHook = void (*)(std::string_view utf8);
void SetPasteHook(PasteHook hook);

}  // namespace vimra::platform::display
