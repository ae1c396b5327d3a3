/*
 * Writes framebuffers as a looping GIF and reads such a file back. StartGif opens a temporary file
 * and writes the header, AddGifFrame appends to it, and FinishGif or AbandonGif ends it. GifWriter
 * carries the handle, names, size and failure flag between these calls. A failed frame stays
 * remembered, so the result of FinishGif covers the frames too.
 */
#include "graphics/gif.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vimra::platform {

namespace {

// AddGifFrame copies rows by width and height alone, so the pixel count must match exactly. The
// signs are tested before the casts, which would turn a negative side into a huge number.
bool Whole(const bgi::Framebuffer& frame) {
  return frame.width > 0 && frame.height > 0 &&
         frame.pixels.size() == static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
}

// GIF colour tables hold a power of two of entries.
ColorMapObject* ColourMap(const bgi::Framebuffer& frame) {
  // For example, maxColour 9 gives 10 entries, which need 4 bits, so the table has 16 and the last
  // six stay black.
  const int entries = std::clamp(frame.maxColour + 1, 2, 256);
  const int size = 1 << GifBitSize(entries);
  std::vector<GifColorType> colours(static_cast<std::size_t>(size));
  for (int i = 0; i < entries; ++i) {
    const bgi::Rgb& c = frame.palette[static_cast<std::size_t>(i)];
    colours[static_cast<std::size_t>(i)] = GifColorType{c.r, c.g, c.b};
  }
  // giflib copies the colours; the caller frees the map, which is null when memory ran out.
  return GifMakeMapObject(size, colours.data());
}

// The browsers' looping extension: the animation plays again and again.
bool PutLoop(GifFileType* file) {
  static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType loop[] = {1, 0, 0};
  return EGifPutExtensionLeader(file, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(file, sizeof application, application) == GIF_OK &&
         EGifPutExtensionBlock(file, sizeof loop, loop) == GIF_OK && EGifPutExtensionTrailer(file) == GIF_OK;
}

bool CloseFile(GifWriter& gif) {
  int error = 0;
  const bool closed = EGifCloseFile(gif.file, &error) == GIF_OK;
  // Cleared even when closing failed, so that no later call uses or closes the handle again.
  gif.file = nullptr;
  return closed;
}

}  // namespace

bool StartGif(GifWriter& gif, const std::string& hostPath, const bgi::Framebuffer& first) {
  // An open file in gif would be forgotten here, not closed, so finish or abandon it first.
  gif = GifWriter{};
  if (!Whole(first)) return false;
  struct stat status {};
  // lstat does not follow links, so a link is refused even when it leads to a regular file.
  if (lstat(hostPath.c_str(), &status) == 0 ? !S_ISREG(status.st_mode) : errno != ENOENT) return false;
  const std::size_t slash = hostPath.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : hostPath.substr(0, slash + 1);
  // For "out/a.gif" and process 42 the first name is "out/.a.gif.42-0.tmp". Being in the same
  // folder keeps the later rename within one file system.
  const std::string prefix = folder + "." + hostPath.substr(folder.size()) + "." + std::to_string(getpid()) + "-";
  int fd = -1;
  for (int n = 0; n < 100 && fd < 0; ++n) {
    gif.temporary = prefix + std::to_string(n) + ".tmp";
    // O_EXCL makes a taken name fail instead of opening it; the loop then tries the next number,
    // up to 99.
    fd = open(gif.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  int error = 0;
  gif.file = EGifOpenFileHandle(fd, &error);
  if (!gif.file) {
    close(fd);
    unlink(gif.temporary.c_str());
    return false;
  }
  gif.path = hostPath;
  gif.width = first.width;
  gif.height = first.height;
  // Extensions belong to GIF89, and the version must be set before the screen descriptor, which
  // writes it out.
  EGifSetGifVersion(gif.file, true);
  ColorMapObject* map = ColourMap(first);
  const bool started = map && EGifPutScreenDesc(gif.file, gif.width, gif.height, map->BitsPerPixel,
                                                0, map) == GIF_OK &&
                       PutLoop(gif.file);
  // giflib has its own copy of the map by now, and freeing a null map does nothing.
  GifFreeMapObject(map);
  if (!started) AbandonGif(gif);
  return started;
}

bool AddGifFrame(GifWriter& gif, const bgi::Framebuffer& frame, int delay) {
  if (!gif.file || gif.failed) return false;
  if (!Whole(frame) || frame.width != gif.width || frame.height != gif.height) {
    gif.failed = true;
    return false;
  }
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSAL_UNSPECIFIED;
  // The file has 16 bits for the delay: -5 becomes 0 and 70000 becomes 65535.
  control.DelayTime = std::clamp(delay, 0, 65535);
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const std::size_t length = EGifGCBToExtension(&control, extension);
  // The control extension applies to the image that follows it, so it goes first. The null map
  // means the frame uses the first frame's palette; its own is not written.
  bool written = EGifPutExtension(gif.file, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_OK &&
                 EGifPutImageDesc(gif.file, 0, 0, gif.width, gif.height, false, nullptr) == GIF_OK;
  std::vector<GifPixelType> row(static_cast<std::size_t>(gif.width));
  for (int y = 0; written && y < gif.height; ++y) {
    // Copied because EGifPutLine wants a row it may change, and the framebuffer is const.
    std::copy_n(frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * gif.width, gif.width, row.begin());
    written = EGifPutLine(gif.file, row.data(), gif.width) == GIF_OK;
  }
  if (!written) gif.failed = true;
  return written;
}

bool FinishGif(GifWriter& gif) {
  if (!gif.file) return false;
  if (gif.failed) {
    AbandonGif(gif);
    return false;
  }
  // giflib closes the descriptor; the data must be on the disk before the
  // rename makes it the file.
  if (!CloseFile(gif)) {
    unlink(gif.temporary.c_str());
    return false;
  }
  // The file is opened again just for fsync, as giflib has closed its descriptor.
  const int sync = open(gif.temporary.c_str(), O_RDONLY | O_CLOEXEC);
  const bool synced = sync >= 0 && fsync(sync) == 0;
  if (sync >= 0) close(sync);
  if (synced && rename(gif.temporary.c_str(), gif.path.c_str()) == 0) return true;
  unlink(gif.temporary.c_str());
  return false;
}

// Also works on a writer that never opened a file: with no handle and no temporary name it just
// sets the flag.
void AbandonGif(GifWriter& gif) {
  if (gif.file) CloseFile(gif);
  if (!gif.temporary.empty()) unlink(gif.temporary.c_str());
  gif.failed = true;
}

// On false the picture may be partly filled, with the frames read before the one that was refused.
bool ReadGif(const std::string& hostPath, GifPicture& picture) {
  picture = GifPicture{};
  int error = 0;
  GifFileType* file = DGifOpenFileName(hostPath.c_str(), &error);
  if (!file) return false;
  bool ok = DGifSlurp(file) == GIF_OK && file->SWidth > 0 && file->SHeight > 0;
  if (ok) {
    picture.width = file->SWidth;
    picture.height = file->SHeight;
    // Without a global colour table the palette stays empty; a frame's own table is not looked at.
    if (const ColorMapObject* map = file->SColorMap)
      for (int i = 0; i < map->ColorCount; ++i)
        picture.palette.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    for (int k = 0; ok && k < file->ImageCount; ++k) {
      const SavedImage& image = file->SavedImages[k];
      const GifImageDesc& d = image.ImageDesc;
      // Only whole-picture frames, as StartGif writes them.
      ok = d.Left == 0 && d.Top == 0 && d.Width == picture.width && d.Height == picture.height && !d.Interlace;
      if (!ok) break;
      GifFrame& frame = picture.frames.emplace_back();
      // Copied, since DGifCloseFile frees the raster.
      frame.pixels.assign(image.RasterBits, image.RasterBits + static_cast<std::size_t>(d.Width) * d.Height);
      GraphicsControlBlock control{};
      // A frame without a control block keeps delay 0.
      if (DGifSavedExtensionToGCB(file, k, &control) == GIF_OK) frame.delay = control.DelayTime;
      // DGifSlurp hangs extensions on the image that follows them, so the looping block written by
      // StartGif is found with the first frame.
      for (int e = 0; e < image.ExtensionBlockCount; ++e) {
        const ExtensionBlock& block = image.ExtensionBlocks[e];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0)
          picture.loops = true;
      }
    }
  }
  DGifCloseFile(file, &error);
  return ok;
}

}  // namespace vimra::platform
