/*
 * Converts between framebuffers and PNG files through libpng's simplified API. Both writers check
 * the framebuffer's size, then share one routine that builds the palette and image header and
 * hands them to a callback, which picks the destination. The exclusive writer also flushes to disk
 * and removes its file on failure. Reading decodes to RGB in two stages, with the buffer sized
 * between them.
 */
#include "platform/png.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vimra::platform {

namespace {

// The pixel count must match exactly, because libpng reads width times height entries without
// knowing how long the vector is.
bool Writable(const bgi::Framebuffer& framebuffer) {
  return framebuffer.width > 0 && framebuffer.height > 0 &&
         framebuffer.pixels.size() ==
             static_cast<std::size_t>(framebuffer.width) * static_cast<std::size_t>(framebuffer.height);
}

// libpng's simplified interface: no longjmp through our frames, and the
// colour-mapped format writes a palette image of the smallest bit depth the
// palette allows. write: the one call that writes the prepared image.
template <class Write>
bool WriteIndexed(const bgi::Framebuffer& framebuffer, Write write) {
  // A maxColour of 15 gives 16 entries and a map of 48 bytes, in the R, G, B order that the format
  // below expects.
  const int entries = framebuffer.maxColour + 1;
  std::vector<png_byte> colourMap(static_cast<std::size_t>(entries) * 3);
  for (int i = 0; i < entries; ++i) {
    const bgi::Rgb& c = framebuffer.palette[static_cast<std::size_t>(i)];
    colourMap[static_cast<std::size_t>(i) * 3] = c.r;
    colourMap[static_cast<std::size_t>(i) * 3 + 1] = c.g;
    colourMap[static_cast<std::size_t>(i) * 3 + 2] = c.b;
  }
  png_image image;
  // libpng needs the opaque pointer null and the unused fields zero before the first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(framebuffer.width);
  image.height = static_cast<png_uint_32>(framebuffer.height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(entries);
  const int ok = write(image, colourMap.data());
  png_image_free(&image);
  return ok != 0;
}

}  // namespace

bool WritePng(const std::string& hostPath, const bgi::Framebuffer& framebuffer) {
  if (!Writable(framebuffer)) return false;
  return WriteIndexed(framebuffer, [&](png_image& image, const png_byte* colourMap) {
    // The 0 leaves the samples unconverted; the stride is the width, as each pixel is one palette
    // index.
    return png_image_write_to_file(&image, hostPath.c_str(), 0, framebuffer.pixels.data(), framebuffer.width,
                                   colourMap);
  });
}

NewPng WriteNewPng(const std::string& hostPath, const bgi::Framebuffer& framebuffer, std::string& error) {
  if (!Writable(framebuffer)) {
    error = "there is no picture";
    return NewPng::Failed;
  }
  const int fd = open(hostPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    // A taken name leaves error untouched, so the caller can simply try another one.
    if (errno == EEXIST) return NewPng::NameTaken;
    error = hostPath + ": " + std::strerror(errno);
    return NewPng::Failed;
  }
  std::FILE* file = fdopen(fd, "wb");
  if (!file) {
    error = hostPath + ": " + std::strerror(errno);
    // fdopen did not take over the descriptor, so it is closed here; the empty file just created
    // goes too.
    close(fd);
    unlink(hostPath.c_str());
    return NewPng::Failed;
  }
  const bool written = WriteIndexed(framebuffer, [&](png_image& image, const png_byte* colourMap) {
    return png_image_write_to_stdio(&image, file, 0, framebuffer.pixels.data(), framebuffer.width, colourMap);
  });
  // fflush moves the stream's buffer to the kernel before fsync can push it to the disk.
  const bool flushed = std::fflush(file) == 0 && fsync(fileno(file)) == 0;
  const int lastErrno = errno;
  const bool closed = std::fclose(file) == 0;
  if (written && flushed && closed) return NewPng::Written;
  error = hostPath + ": " + (written ? std::strerror(lastErrno) : "the picture could not be written");
  // Only a file created by this call gets here, so nobody else's picture is removed.
  unlink(hostPath.c_str());
  return NewPng::Failed;
}

bool ReadPng(const std::string& hostPath, int& width, int& height, std::vector<std::uint8_t>& rgb) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, hostPath.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  // The size depends on the format set just above: a 3 by 2 picture takes 18 bytes. The zero fill
  // also matters, since without a background colour libpng composes transparent pixels onto what
  // the buffer holds, here black.
  rgb.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    // A failed decode may have filled some rows; width and height keep their old values.
    rgb.clear();
    return false;
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return true;
}

}  // namespace vimra::platform
