// What the browser's page offers the program besides the picture, the keys
// and the clipboard (web_display.cpp; only in the browser build).
#pragma once

#include <string_view>

#include "graphics/bgi/graphics.h"

namespace vimra::platform::display {

// The bytes offered to the user as a download under the file name (UTF-8).
void OfferDownload(std::string_view fileName, std::string_view bytes);

// The picture, at its own size and in its colours, made a PNG file by the
// browser and offered as a download under the file name. false when the
// browser could not make it.
bool OfferPicture(std::string_view fileName, const bgi::Framebuffer& picture);

// What tells whether there is work that is not saved, so that the page asks
// before it is closed or reloaded.
void SetUnsavedQuery(bool (*query)());

}  // namespace vimra::platform::display
