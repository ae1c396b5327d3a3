// What the display's own files share, and the handles its tests and the
// benchmark take hold of. The program uses display.h.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/bgi/graphics.h"
#include "graphics/bios.h"
#include "graphics/display/key_script.h"

namespace vimra::platform::display::internal {

// --- shared by the back ends ----------------------------------------------------

const bgi::Framebuffer& ShownFramebuffer();
// What a back end last put on its output, to tell whether the picture has
// anything new to show.
struct ShownFrame {
  const bgi::Framebuffer* picture = nullptr;
  std::uint64_t changes = 0;
  int width = 0;
  int height = 0;
  decltype(bgi::Framebuffer::palette) palette{};
  bool mustRedraw = true;  // the output lost what it showed
};
bool ShowsSomethingNew(const ShownFrame& shown, const bgi::Framebuffer& picture);
void MarkShown(ShownFrame& shown, const bgi::Framebuffer& picture);
// The picture's palette as opaque 32-bit pixels, red and blue at the shifts
// the output wants (an SDL texture's ARGB, a canvas's RGBA in memory).
std::array<std::uint32_t, 256> PackedPalette(const bgi::Framebuffer& picture, int redShift, int blueShift);
// The close hook, or Halt(0) without one. A close asked for while the hook
// runs is not passed on.
void RequestClose();
// The end hook (the close hook without one, as RequestClose).
void RequestEnd();
// Acts on a signal CatchEndSignals caught since the last look: each back
// end's look at the keyboard calls it.
void ActOnSignals();
void RequestPrintScreen();
// The page hooks: the browser's page was hidden (true) or shown again.
void PageVisibility(bool hidden);

// --- the window -------------------------------------------------------------------

bool StartWindow(std::string& error);
void StopWindow();

// Where the picture goes in an output of the given size: as large as fits
// with the picture's proportions (its pixel aspect applied), centred.
struct PictureRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PictureRect&) const = default;
};
PictureRect FitPicture(int outputWidth, int outputHeight, const bgi::Framebuffer& picture);
// The largest whole number of times a width x height picture fits the room;
// at least once.
int WholeScale(int roomWidth, int roomHeight, int width, int height);

// The keyboard service's pair for a key pressed in the window (its SDL key
// code and modifier state). No value for keys that arrive as typed text or
// that the PC reports nothing for.
std::optional<BiosKey> BiosKeyForSdlKey(std::int32_t sdlKey, std::uint16_t sdlModifiers);

// Shows the picture now, whether it changed or not.
void PresentFrame();
std::uint64_t FramesPresented();
// What the window shows, drawn afresh: one colour per output pixel.
bool ReadWindowPixels(int& width, int& height, std::vector<bgi::Rgb>& pixels);
// Events as the desktop would send them.
void PostWindowKey(std::int32_t sdlKey, std::uint16_t sdlModifiers);
void PostWindowText(std::string_view utf8);
void PostWindowClose();

// --- headless ---------------------------------------------------------------------

void StartHeadless();
void StopHeadless();
void SetHeadlessScript(std::vector<ScriptItem> items);

}  // namespace vimra::platform::display::internal
