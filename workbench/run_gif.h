// Ctrl-G in GRAF: the model's run with its animation text as an animated
// GIF, NAME.GIF beside the model in the library, the frames those of
// vimra-run --gif. The strip says what became of it.
#pragma once

#include <string>
#include <string_view>

namespace vimra::workbench {

// A frame in the file every so many steps: as many as a watched run shows
// in 1/25 s at the pace (steps a second; every step unpaced), and more
// while the run would make more than MostGifFrames frames.
inline constexpr long MostGifFrames = 500;
long GifFrameSteps(long steps, long pace);

// The run again as far as the model's run went last (a model not run yet:
// until the abscissa passes the end of its axis, or the model stops, at
// most FirstGifSteps steps), its frames drawn on the screen behind the
// picture the display keeps showing, and the picture given back.
inline constexpr long FirstGifSteps = 20000;
void WriteRunGif();

// What is done with a GIF written (its DOS name, and the file's own name
// without folders): the browser offers it as a download. None by default.
using GifOffer = void (*)(const std::string& dosName, const std::string& ownName);
void SetGifOffer(GifOffer offer);

}  // namespace vimra::workbench
