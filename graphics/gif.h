// Animated pictures: framebuffers as the frames of a GIF file (giflib),
// made whole under a new name beside the file and renamed onto it when the
// last frame is in, so that a failure leaves the old file as it was; and
// reading one back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/bgi/graphics.h"

struct GifFileType;

namespace vimra::platform {

struct GifWriter {
  GifFileType* file = nullptr;
  std::string path;
  std::string temporary;
  int width = 0;
  int height = 0;
  bool failed = false;
};

// The picture's size and palette come from the first frame; false when the
// name holds anything but a regular file or none, or the file cannot be
// made.
bool StartGif(GifWriter& gif, const std::string& hostPath, const bgi::Framebuffer& first);
// One frame shown for delay hundredths of a second; a frame of another size
// than the first fails the file.
bool AddGifFrame(GifWriter& gif, const bgi::Framebuffer& frame, int delay);
// The file in its place; false (the old file as it was) when any frame
// failed or the file could not be finished.
bool FinishGif(GifWriter& gif);
// Leaves the old file as it was, the new one removed.
void AbandonGif(GifWriter& gif);

struct GifFrame {
  int delay = 0;                      // hundredths of a second
  std::vector<std::uint8_t> pixels;   // colour indexes, row by row
};
struct GifPicture {
  int width = 0;
  int height = 0;
  std::vector<bgi::Rgb> palette;
  bool loops = false;                 // the looping extension is there
  std::vector<GifFrame> frames;       // each the whole picture's size
};
bool ReadGif(const std::string& hostPath, GifPicture& picture);

}  // namespace vimra::platform
