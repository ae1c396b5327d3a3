// The display in a browser: the page is the window. The picture goes on the
// page's canvas, the keys come from the page's keyboard events, and every
// wait gives the browser its turn (Asyncify): the page draws, takes keys and
// stays responsive while the program waits, and a program that only polls
// (a running model) is interrupted for that about 60 times a second.
//
// The page's side (web/page.js) sorts the browser's key events into named
// keys with their modifiers and typed text; the BIOS pairs are made here,
// from the same names as the window's and the key scripts'. The clipboard is
// the browser's: the page holds a paste key back until the browser's paste
// event has brought its text, and hands over the text first.

#include <emscripten.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "graphics/display/backend.h"
#include "graphics/display/display.h"
#include "platform/codepage.h"
#include "graphics/display/web_page.h"
#include "platform/dos.h"

// clang-format off
EM_JS(void, vimra_page_present, (const void* rgba, int width, int height, double pixelAspect), {
  Module.vimraPage.present(rgba, width, height, pixelAspect);
});
EM_JS(char*, vimra_page_next_event, (), {
  return Module.vimraPage.nextEvent();
});
EM_JS(void, vimra_page_waiting, (), {
  Module.vimraPage.waiting();
});
EM_JS(void, vimra_page_busy, (), {
  Module.vimraPage.busy();
});
// A turn for the browser without the few milliseconds a timer costs once
// timers nest: a message to the page's own port comes back as a task of its
// own, after the events and the drawing that are due.
EM_ASYNC_JS(void, vimra_page_turn, (), {
  await new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = resolve;
    channel.port2.postMessage(0);
  });
});
// A hidden page's timers fire about once a second, and later still after a
// while: a timed wait is held until the page is seen again.
EM_ASYNC_JS(void, vimra_page_until_shown, (), {
  await Module.vimraPage.untilShown();
});
EM_JS(void, vimra_page_download, (const char* name, const void* bytes, int length), {
  Module.vimraPage.download(UTF8ToString(name), HEAPU8.slice(bytes, bytes + length));
});
// Both wait for the browser's answer: whether the text is on the clipboard,
// whether the picture became a PNG.
EM_ASYNC_JS(int, vimra_page_write_clipboard, (const char* utf8), {
  return await Module.vimraPage.writeClipboard(UTF8ToString(utf8));
});
EM_ASYNC_JS(int, vimra_page_offer_picture, (const char* name, const void* rgba, int width, int height), {
  const pixels = HEAPU8.slice(rgba, rgba + width * height * 4);
  return await Module.vimraPage.offerPicture(UTF8ToString(name), pixels, width, height);
});
// clang-format on

namespace vimra::platform::display::internal {
namespace {
// After the browser's turn, or any wait for it.
void Resumed();
}  // namespace
}  // namespace vimra::platform::display::internal

namespace vimra::platform::display {

namespace {

bool (*unsavedQuery)() = nullptr;

// Canvas pixels are R, G, B, A in memory order.
void ToRgba(const bgi::Framebuffer& picture, std::vector<std::uint32_t>& rgba) {
  const std::array<std::uint32_t, 256> colours = internal::PackedPalette(picture, 0, 16);
  rgba.resize(static_cast<std::size_t>(picture.width) * picture.height);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = colours[picture.pixels[i]];
}

bool Drawable(const bgi::Framebuffer& picture) {
  return picture.width > 0 && picture.height > 0 &&
         picture.pixels.size() >= static_cast<std::size_t>(picture.width) * picture.height;
}

}  // namespace

void SetUnsavedQuery(bool (*query)()) { unsavedQuery = query; }

void OfferDownload(std::string_view fileName, std::string_view bytes) {
  const std::string name(fileName);
  vimra_page_download(name.c_str(), bytes.data(), static_cast<int>(bytes.size()));
}

bool OfferPicture(std::string_view fileName, const bgi::Framebuffer& picture) {
  if (!Drawable(picture)) return false;
  std::vector<std::uint32_t> rgba;
  ToRgba(picture, rgba);
  const std::string name(fileName);
  const bool offered = vimra_page_offer_picture(name.c_str(), rgba.data(), picture.width, picture.height) != 0;
  internal::Resumed();
  return offered;
}

}  // namespace vimra::platform::display

namespace vimra::platform::display::internal {

namespace {

constexpr double FrameInterval = 16.667;  // milliseconds
// How often a busy program looks at the clock, about: how late its turn
// for the browser may come.
constexpr double LookInterval = 1.0;
// Reading the browser's clock is a call out of the program that costs as
// much as a model's step, and a busy program polls once a step; so the
// clock is read once in as many polls as about a quarter of the look
// interval takes, counted afresh from one after every wait.
constexpr int MostPollsPerLook = 1 << 16;
// The longest the program sleeps in one piece while it waits: how late a
// key may be taken.
constexpr int WaitSlice = 10;

bool started = false;
std::vector<std::uint32_t> rgba;
ShownFrame shown;
double lastYield = 0;
double lastLook = 0;
int pollsPerLook = 1;
int pollsLeft = 1;
// The page's events come in only while the browser has its turn, so they
// are taken after a turn, not at every poll.
bool eventsDue = true;
std::uint64_t frames = 0;
bool pageHidden = false;

// The page hands over the text of each paste key's paste event just before
// the key, or an empty text when the browser gave none. The program reads
// the clipboard only as it acts on the key, so a text waits, and the events
// after it, while keys typed before it are still in the buffer.
std::string pastedText;
std::string nextPastedText;
bool pasteWaits = false;

bool GetPageClipboard(std::string& utf8) {
  utf8 = pastedText;
  return !utf8.empty();
}

bool SetPageClipboard(std::string_view utf8) {
  const std::string text(utf8);
  const bool written = vimra_page_write_clipboard(text.c_str()) != 0;
  Resumed();
  return written;
}

bool PictureChanged() {
  return ShowsSomethingNew(shown, ShownFramebuffer());
}

// The page's modifier bits.
constexpr int PageShift = 1, PageCtrl = 2, PageAlt = 4, PageAltGraph = 8;

// Takes what the page has collected; true when a key went into the buffer.
bool TakeEvents() {
  bool pushed = false;
  for (;;) {
    if (pasteWaits) {
      BiosKey earlier;
      if (BiosPeekKey(earlier)) return pushed;
      pastedText.swap(nextPastedText);
      pasteWaits = false;
    }
    char* event = vimra_page_next_event();
    if (!event) {
      eventsDue = false;
      break;
    }
    const std::string text(event);
    std::free(event);
    if (text.empty()) continue;
    const std::string_view rest = std::string_view(text).substr(1);
    switch (text[0]) {
      case 'K': {  // "K<modifiers> <name>"
        const std::size_t blank = rest.find(' ');
        if (blank == std::string_view::npos) break;
        const int modifiers = std::atoi(std::string(rest.substr(0, blank)).c_str());
        if (const std::optional<BiosKey> key =
                BiosKeyForPageKey(rest.substr(blank + 1), (modifiers & PageShift) != 0, (modifiers & PageCtrl) != 0,
                                  (modifiers & PageAlt) != 0, (modifiers & PageAltGraph) != 0)) {
          PushBiosKey(*key);
          pushed = true;
        }
        break;
      }
      case 'T':  // typed text
        for (const BiosKey key : TypedBiosKeys(rest)) {
          PushBiosKey(key);
          pushed = true;
        }
        break;
      case 'V':  // what the paste key that follows pastes
        nextPastedText = rest;
        pasteWaits = true;
        break;
      case 'P':
        RequestPrintScreen();
        break;
      case 'R':  // the page was resized
        shown.mustRedraw = true;
        break;
      default:
        break;
    }
  }
  return pushed;
}

void Resumed() {
  eventsDue = true;
  lastYield = lastLook = emscripten_get_now();
  pollsPerLook = pollsLeft = 1;
}

void Pump() {
  if (eventsDue) TakeEvents();
  if (--pollsLeft > 0) return;
  const double now = emscripten_get_now();
  const double sinceLook = now - lastLook;
  lastLook = now;
  if (sinceLook > LookInterval) {
    pollsPerLook = 1;
  } else if (sinceLook < LookInterval / 4 && pollsPerLook < MostPollsPerLook) {
    pollsPerLook *= 2;
  }
  pollsLeft = pollsPerLook;
  if (now - lastYield < FrameInterval) return;
  // A busy program gives the browser its turn: the page draws the new
  // picture and takes the keys pressed meanwhile.
  if (PictureChanged()) PresentFrame();
  vimra_page_busy();
  vimra_page_turn();
  const int perLook = pollsPerLook;
  Resumed();
  // The turn is no time of the program's: the polls go on at their rate.
  pollsPerLook = pollsLeft = perLook;
  TakeEvents();
}

bool Wait(int milliseconds) {
  const double deadline = milliseconds < 0 ? 1e300 : emscripten_get_now() + milliseconds;
  bool told = false;
  for (;;) {
    if (PictureChanged()) PresentFrame();
    if (TakeEvents()) return true;
    if (!told) {
      vimra_page_waiting();
      told = true;
    }
    if (pageHidden && milliseconds >= 0) {
      vimra_page_until_shown();
      Resumed();
      return true;
    }
    const double left = deadline - emscripten_get_now();
    if (left <= 0) return true;
    emscripten_sleep(left < WaitSlice ? static_cast<unsigned>(left) + 1 : WaitSlice);
    Resumed();
  }
}

// A waiting loop's turn (DelayMs) is the browser's turn too.
void IdleTurn() {
  emscripten_sleep(1);
  Resumed();
}

}  // namespace

bool StartWindow(std::string&) {
  started = true;
  shown.mustRedraw = true;
  frames = 0;
  Resumed();
  SetKeyboardHooks({Pump, Wait});
  SetIdleHook(IdleTurn);
  SetClipboardRoutines({GetPageClipboard, SetPageClipboard});
  pastedText.clear();
  pasteWaits = false;
  PresentFrame();
  return true;
}

void StopWindow() {
  SetKeyboardHooks({});
  SetIdleHook(nullptr);
  SetClipboardRoutines({});
  shown.picture = nullptr;
  started = false;
}

void PresentFrame() {
  if (!started) return;
  const bgi::Framebuffer& picture = ShownFramebuffer();
  const int width = picture.width;
  const int height = picture.height;
  if (Drawable(picture)) {
    ToRgba(picture, rgba);
    vimra_page_present(rgba.data(), width, height, picture.pixelAspect);
  }
  MarkShown(shown, picture);
  ++frames;
}

std::uint64_t FramesPresented() { return frames; }

}  // namespace vimra::platform::display::internal

// The page calls in when it is hidden or shown again (page.js).
extern "C" EMSCRIPTEN_KEEPALIVE void vimra_page_visibility(int hidden) {
  vimra::platform::display::internal::pageHidden = hidden != 0;
  vimra::platform::display::internal::PageVisibility(hidden != 0);
}

// A model's text as the page shows it: the page puts the cp865 bytes in the
// buffer of that length, and reads the UTF-8 text back.
namespace {
std::string pageText;
}  // namespace
extern "C" EMSCRIPTEN_KEEPALIVE char* vimra_page_text_buffer(int length) {
  pageText.assign(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  return pageText.data();
}
extern "C" EMSCRIPTEN_KEEPALIVE const char* vimra_page_text_utf8() {
  pageText = vimra::platform::Cp865ToUtf8(pageText);
  return pageText.c_str();
}

// Whether the page should ask before it goes (page.js, before unloading).
extern "C" EMSCRIPTEN_KEEPALIVE int vimra_page_unsaved() {
  using vimra::platform::display::unsavedQuery;
  return unsavedQuery && unsavedQuery() ? 1 : 0;
}
