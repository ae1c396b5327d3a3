#include "platform/png.h"

#include <png.h>

#include <cstring>

namespace vimra::platform {

// libpng's simplified interface: no longjmp through our frames, and the
// colour-mapped format writes a palette image of the smallest bit depth the
// palette allows.
bool WritePng(const std::string& hostPath, const bgi::Framebuffer& framebuffer) {
  if (framebuffer.width <= 0 || framebuffer.height <= 0 ||
      framebuffer.pixels.size() !=
          static_cast<std::size_t>(framebuffer.width) * static_cast<std::size_t>(framebuffer.height)) {
    return false;
  }
  const int entries = framebuffer.maxColour + 1;
  std::vector<png_byte> colourMap(static_cast<std::size_t>(entries) * 3);
  for (int i = 0; i < entries; ++i) {
    const bgi::Rgb& c = framebuffer.palette[static_cast<std::size_t>(i)];
    colourMap[static_cast<std::size_t>(i) * 3] = c.r;
    colourMap[static_cast<std::size_t>(i) * 3 + 1] = c.g;
    colourMap[static_cast<std::size_t>(i) * 3 + 2] = c.b;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(framebuffer.width);
  image.height = static_cast<png_uint_32>(framebuffer.height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(entries);
  const int ok = png_image_write_to_file(&image, hostPath.c_str(), 0, framebuffer.pixels.data(), framebuffer.width,
                                         colourMap.data());
  png_image_free(&image);
  return ok != 0;
}

bool ReadPng(const std::string& hostPath, int& width, int& height, std::vector<std::uint8_t>& rgb) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, hostPath.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  rgb.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    rgb.clear();
    return false;
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return true;
}

}  // namespace vimra::platform
