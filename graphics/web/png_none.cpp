// The browser build has no libpng: a screenshot there is the canvas itself,
// and nothing in the page reads PNG files.
#include "graphics/png.h"

namespace vimra::platform {

bool WritePng(const std::string&, const bgi::Framebuffer&) { return false; }

NewPng WriteNewPng(const std::string&, const bgi::Framebuffer&, std::string& error) {
  error = "no PNG files in the browser";
  return NewPng::Failed;
}

bool ReadPng(const std::string&, int&, int&, std::vector<std::uint8_t>&) { return false; }

}  // namespace vimra::platform
