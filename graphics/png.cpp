#include "graphics/png.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace vimra::platform {

namespace {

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
  const int ok = write(image, colourMap.data());
  png_image_free(&image);
  return ok != 0;
}

}  // namespace

bool WritePng(const std::string& hostPath, const bgi::Framebuffer& framebuffer) {
  if (!Writable(framebuffer)) return false;
  // Only a regular file is replaced: a device, a FIFO, a folder or a link
  // under the name is left as it is, never written to, waited on or removed.
  struct stat status {};
  if (lstat(hostPath.c_str(), &status) == 0 ? !S_ISREG(status.st_mode) : errno != ENOENT) return false;
  // The picture is made whole beside it and then takes its place, so that
  // a failure leaves the old picture as it was.
  const std::size_t slash = hostPath.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : hostPath.substr(0, slash + 1);
  const std::string name = hostPath.substr(folder.size());
  const std::string prefix = folder + "." + name + "." + std::to_string(getpid()) + "-";
  for (int n = 0; n < 100; ++n) {
    const std::string temporary = prefix + std::to_string(n) + ".tmp";
    std::string error;
    const NewPng written = WriteNewPng(temporary, framebuffer, error);
    if (written == NewPng::NameTaken) continue;
    if (written == NewPng::Failed) return false;
    if (rename(temporary.c_str(), hostPath.c_str()) == 0) return true;
    unlink(temporary.c_str());
    return false;
  }
  return false;
}

NewPng WriteNewPng(const std::string& hostPath, const bgi::Framebuffer& framebuffer, std::string& error) {
  if (!Writable(framebuffer)) {
    error = "there is no picture";
    return NewPng::Failed;
  }
  const int fd = open(hostPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST) return NewPng::NameTaken;
    error = hostPath + ": " + std::strerror(errno);
    return NewPng::Failed;
  }
  std::FILE* file = fdopen(fd, "wb");
  if (!file) {
    error = hostPath + ": " + std::strerror(errno);
    close(fd);
    unlink(hostPath.c_str());
    return NewPng::Failed;
  }
  const bool written = WriteIndexed(framebuffer, [&](png_image& image, const png_byte* colourMap) {
    return png_image_write_to_stdio(&image, file, 0, framebuffer.pixels.data(), framebuffer.width, colourMap);
  });
  const bool flushed = std::fflush(file) == 0 && fsync(fileno(file)) == 0;
  const int lastErrno = errno;
  const bool closed = std::fclose(file) == 0;
  if (written && flushed && closed) return NewPng::Written;
  error = hostPath + ": " + (written ? std::strerror(lastErrno) : "the picture could not be written");
  unlink(hostPath.c_str());
  return NewPng::Failed;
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
