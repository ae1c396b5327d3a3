// Screenshots: the framebuffer as a PNG file on the host, and reading one
// back as RGB (for tests that compare a picture with a reviewed one).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/bgi/graphics.h"

namespace vimra::platform {

// An indexed PNG with the framebuffer's palette (maxColour + 1 entries),
// written whole under a new name beside the file and then renamed onto it;
// false when the framebuffer is empty, the picture cannot be written (the
// old file then stays as it was), or the name holds anything but a regular
// file (a device, a FIFO, a folder or a link, which are left alone).
bool WritePng(const std::string& hostPath, const bgi::Framebuffer& framebuffer);

// The same, into a file of that name that does not exist yet: it is created
// exclusively, so that no file is ever overwritten, and removed again when
// the picture could not be written whole.
enum class NewPng { Written, NameTaken, Failed };
NewPng WriteNewPng(const std::string& hostPath, const bgi::Framebuffer& framebuffer, std::string& error);

// Any PNG, converted to 8-bit RGB, three bytes per pixel, row by row.
bool ReadPng(const std::string& hostPath, int& width, int& height, std::vector<std::uint8_t>& rgb);

}  // namespace vimra::platform
