// The display in a window on the desktop.
//
// The program is single-threaded and draws into the framebuffer whenever it
// likes; the window is only brought up to date when the program looks at the
// keyboard. A poll looks at the desktop's events at most once a millisecond
// and shows a new frame at most about 60 times a second, and only when the
// picture changed, so that a model drawn step by step with a poll between the
// steps pays almost nothing for the display. A wait for a key shows what is
// new as soon as the frame interval allows, since nothing will change while
// the program waits.

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>

#include "graphics/display/backend.h"
#include "graphics/display/display.h"
#include "graphics/display/window_size.h"

namespace vimra::platform::display::internal {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto FrameInterval = std::chrono::microseconds(16'667);
constexpr auto LookInterval = std::chrono::milliseconds(1);
// The size of the window when the graphics screen is not open yet: a PC's
// VGA screen.
constexpr int PlainWidth = 640;
constexpr int PlainHeight = 480;

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
int textureWidth = 0;
int textureHeight = 0;

// What the last frame showed, to tell whether there is anything new.
ShownFrame shown;

Clock::time_point lastFrame{};
Clock::time_point nextLook{};
std::uint64_t frames = 0;
// A key the keyboard mapping took may still send its character as typed
// text (Alt with a letter does on some desktops); that text is not a key.
bool swallowText = false;
// The window's size as it opened and as the user last made it outside full
// screen: only a size the user chose is remembered.
WindowSize openedSize;
WindowSize windowedSize;
bool fullScreen = false;
// Room the window manager's title bar and frame take beside the picture: a
// window a pixel too large for the desktop is squeezed out of its scale.
constexpr int FrameWidth = 16;
constexpr int FrameHeight = 48;

struct SdlKeyName {
  SDL_Keycode key;
  std::string_view name;
};
constexpr std::array<SdlKeyName, 37> SdlKeyNames{{
    {SDLK_F1, "F1"}, {SDLK_F2, "F2"}, {SDLK_F3, "F3"}, {SDLK_F4, "F4"},
    {SDLK_F5, "F5"}, {SDLK_F6, "F6"}, {SDLK_F7, "F7"}, {SDLK_F8, "F8"},
    {SDLK_F9, "F9"}, {SDLK_F10, "F10"}, {SDLK_F11, "F11"}, {SDLK_F12, "F12"},
    {SDLK_UP, "Up"}, {SDLK_DOWN, "Down"}, {SDLK_LEFT, "Left"}, {SDLK_RIGHT, "Right"},
    {SDLK_HOME, "Home"}, {SDLK_END, "End"}, {SDLK_PAGEUP, "PgUp"}, {SDLK_PAGEDOWN, "PgDn"},
    {SDLK_INSERT, "Ins"}, {SDLK_DELETE, "Del"},
    {SDLK_RETURN, "Enter"}, {SDLK_KP_ENTER, "Enter"}, {SDLK_ESCAPE, "Esc"},
    {SDLK_BACKSPACE, "Backspace"}, {SDLK_TAB, "Tab"},
    // The keypad's own keys when Num Lock is off; with it on they type digits.
    {SDLK_KP_7, "Home"}, {SDLK_KP_8, "Up"}, {SDLK_KP_9, "PgUp"}, {SDLK_KP_4, "Left"},
    {SDLK_KP_6, "Right"}, {SDLK_KP_1, "End"}, {SDLK_KP_2, "Down"}, {SDLK_KP_3, "PgDn"},
    {SDLK_KP_0, "Ins"}, {SDLK_KP_PERIOD, "Del"},
}};

constexpr std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view Digits = "0123456789";

// The keypad's digits and its point, whose key codes follow each other.
bool IsKeypadDigit(SDL_Keycode key) { return key >= SDLK_KP_1 && key <= SDLK_KP_PERIOD; }

std::string_view NameOf(SDL_Keycode key) {
  for (const SdlKeyName& entry : SdlKeyNames)
    if (entry.key == key) return entry.name;
  return {};
}

// --- the desktop's clipboard ------------------------------------------------------

bool GetDesktopClipboard(std::string& utf8) {
  if (!SDL_HasClipboardText()) return false;
  char* text = SDL_GetClipboardText();
  if (!text) return false;
  utf8 = text;
  SDL_free(text);
  return true;
}

bool SetDesktopClipboard(std::string_view utf8) { return SDL_SetClipboardText(std::string(utf8).c_str()) == 0; }

// --- frames ---------------------------------------------------------------------

bool PictureChanged() {
  return ShowsSomethingNew(shown, ShownFramebuffer());
}

bool Upload(const bgi::Framebuffer& picture) {
  const int width = picture.width;
  const int height = picture.height;
  if (width <= 0 || height <= 0 || picture.pixels.size() < static_cast<std::size_t>(width) * height) return false;
  if (!texture || textureWidth != width || textureHeight != height) {
    if (texture) SDL_DestroyTexture(texture);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture) return false;
    // Nearest pixels keep the lines of the picture sharp.
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    textureWidth = width;
    textureHeight = height;
  }
  const std::array<std::uint32_t, 256> colours = PackedPalette(picture, 16, 0);
  void* target = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &target, &pitch) != 0) return false;
  const std::uint8_t* source = picture.pixels.data();
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target) + static_cast<std::ptrdiff_t>(y) * pitch);
    for (int x = 0; x < width; ++x) row[x] = colours[*source++];
  }
  SDL_UnlockTexture(texture);
  return true;
}

void Draw() {
  const bgi::Framebuffer& picture = ShownFramebuffer();
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  if (Upload(picture)) {
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
    const PictureRect place = FitPicture(outputWidth, outputHeight, picture);
    const SDL_Rect target{place.x, place.y, place.width, place.height};
    SDL_RenderCopy(renderer, texture, nullptr, &target);
  }
  MarkShown(shown, picture);
}

// --- events ---------------------------------------------------------------------

bool PushTyped(const char* utf8) {
  const std::vector<BiosKey> keys = TypedBiosKeys(utf8);
  for (const BiosKey key : keys) PushBiosKey(key);
  return !keys.empty();
}

// True when the event put a key in the keyboard buffer.
bool Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      RequestClose();
      return false;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          // The window manager took Alt-F4 for itself; the user meant the key.
          if ((SDL_GetModState() & KMOD_ALT) != 0) {
            PushBiosKey(*NamedBiosKey("F4", KeyModifier::Alt));
            return true;
          }
          RequestClose();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if ((SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) == 0)
            windowedSize = {event.window.data1, event.window.data2};
          shown.mustRedraw = true;
          break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
          shown.mustRedraw = true;
          break;
        default:
          break;
      }
      return false;
    case SDL_KEYDOWN: {
      if (event.key.keysym.sym == SDLK_PRINTSCREEN) {
        swallowText = true;
        RequestPrintScreen();
        return false;
      }
      if ((event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) &&
          (event.key.keysym.mod & KMOD_ALT) != 0) {
        swallowText = true;
        fullScreen = !fullScreen;
        SDL_SetWindowFullscreen(window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        shown.mustRedraw = true;
        return false;
      }
      const std::optional<BiosKey> key = BiosKeyForSdlKey(event.key.keysym.sym, event.key.keysym.mod);
      swallowText = key.has_value();
      if (key) PushBiosKey(*key);
      return key.has_value();
    }
    case SDL_TEXTINPUT:
      if (swallowText) {
        swallowText = false;
        return false;
      }
      return PushTyped(event.text.text);
    default:
      return false;
  }
}

void Pump() {
  ActOnSignals();
  const Clock::time_point now = Clock::now();
  if (now < nextLook) return;
  nextLook = now + LookInterval;
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event);
  if (now - lastFrame >= FrameInterval && PictureChanged()) PresentFrame();
}

bool Wait(int milliseconds) {
  const Clock::time_point deadline =
      milliseconds < 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    ActOnSignals();
    // The program shows nothing more while it waits, so what is new goes
    // on the screen as soon as the frame interval allows, also in the middle
    // of a wait; a wait that ends before then leaves it to the next look, so
    // that a run paced faster than the frames draws several steps a frame.
    Clock::time_point wake = deadline;
    if (PictureChanged()) {
      const Clock::time_point frameDue = lastFrame + FrameInterval;
      if (Clock::now() >= frameDue) PresentFrame();
      else wake = std::min(wake, frameDue);
    }
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return true;
    const int slice = static_cast<int>(std::clamp<std::int64_t>(
        std::chrono::ceil<std::chrono::milliseconds>(wake - now).count(), 0, 250));
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, slice)) continue;
    bool pushed = Handle(event);
    while (SDL_PollEvent(&event)) pushed = Handle(event) || pushed;
    if (pushed) return true;
  }
}

// The size the user left the window at, when the desktop still holds it;
// otherwise the largest whole multiple of the picture's size that fits.
void InitialSize(int& width, int& height) {
  const bgi::Framebuffer& picture = ShownFramebuffer();
  width = PlainWidth;
  height = PlainHeight;
  if (picture.width > 0 && picture.height > 0 && picture.pixelAspect > 0) {
    width = picture.width;
    height = static_cast<int>(std::lround(picture.height / picture.pixelAspect));
  }
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
  if (const std::optional<WindowSize> kept = LoadWindowSize();
      kept && kept->width <= usable.w && kept->height <= usable.h) {
    width = kept->width;
    height = kept->height;
    return;
  }
  const int times = WholeScale(usable.w - FrameWidth, usable.h - FrameHeight, width, height);
  width *= times;
  height *= times;
}

// A GL that rasters on the processor (Mesa's llvmpipe and softpipe, as
// under Xvfb) wakes a thread per core for every frame: a paced run's frames
// cost several times what the plain software renderer's do. Asked of the
// context the accelerated renderer has just made current.
bool RastersOnTheProcessor() {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string_view(info.name).find("opengl") != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned GlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(GlRenderer) : nullptr;
  if (!name) return false;
  const std::string_view text(reinterpret_cast<const char*>(name));
  return text.find("llvmpipe") != std::string_view::npos || text.find("softpipe") != std::string_view::npos;
}

}  // namespace

int WholeScale(int roomWidth, int roomHeight, int width, int height) {
  if (width <= 0 || height <= 0) return 1;
  return std::max(1, std::min(roomWidth / width, roomHeight / height));
}

PictureRect FitPicture(int outputWidth, int outputHeight, const bgi::Framebuffer& picture) {
  if (outputWidth <= 0 || outputHeight <= 0 || picture.width <= 0 || picture.height <= 0 || picture.pixelAspect <= 0)
    return {};
  const double proportion = picture.width * picture.pixelAspect / picture.height;
  PictureRect place{0, 0, outputWidth, outputHeight};
  if (outputWidth > outputHeight * proportion) {
    place.width = std::min(outputWidth, static_cast<int>(std::lround(outputHeight * proportion)));
    place.x = (outputWidth - place.width) / 2;
  } else {
    place.height = std::min(outputHeight, static_cast<int>(std::lround(outputWidth / proportion)));
    place.y = (outputHeight - place.height) / 2;
  }
  return place;
}

std::optional<BiosKey> BiosKeyForSdlKey(std::int32_t sdlKey, std::uint16_t sdlModifiers) {
  const bool shift = (sdlModifiers & KMOD_SHIFT) != 0;
  const bool ctrl = (sdlModifiers & KMOD_CTRL) != 0;
  const bool alt = (sdlModifiers & KMOD_ALT) != 0;
  const bool numLock = (sdlModifiers & KMOD_NUM) != 0;
  if (IsKeypadDigit(sdlKey) && numLock) return std::nullopt;

  std::string_view name = NameOf(sdlKey);
  const bool letter = sdlKey >= SDLK_a && sdlKey <= SDLK_z;
  const bool digit = sdlKey >= SDLK_0 && sdlKey <= SDLK_9;
  if (letter) name = Letters.substr(static_cast<std::size_t>(sdlKey - SDLK_a), 1);
  if (digit) name = Digits.substr(static_cast<std::size_t>(sdlKey - SDLK_0), 1);
  if (name.empty()) return std::nullopt;

  if (letter || digit) {
    // Letters and digits come as typed text, except with Ctrl or the left
    // Alt alone: the right Alt, and Ctrl with Alt, stand for AltGr and type
    // the characters of the national keyboard.
    const bool leftAltAlone = (sdlModifiers & KMOD_LALT) != 0 && (sdlModifiers & (KMOD_RALT | KMOD_MODE)) == 0 && !ctrl;
    if (leftAltAlone) return NamedBiosKey(name, KeyModifier::Alt);
    if (ctrl && !alt && letter) return NamedBiosKey(name, KeyModifier::Ctrl);
    return std::nullopt;
  }
  const KeyModifier modifier = alt    ? KeyModifier::Alt
                               : ctrl ? KeyModifier::Ctrl
                               : shift ? KeyModifier::Shift
                                       : KeyModifier::None;
  return NamedBiosKey(name, modifier);
}

bool StartWindow(std::string& error) {
  // The program handles its own signals, and a closed window is only a
  // wish to leave, given to the close hook; the screen saver may come.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    SDL_Quit();
    return false;
  }
  // Without a desktop the library falls back on drivers whose windows nobody
  // sees; those only when asked for by name.
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
    error = "der er intet skrivebord at åbne det på";
    SDL_Quit();
    return false;
  }
  int width = 0;
  int height = 0;
  InitialSize(width, height);
  window = SDL_CreateWindow("Vimra II", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                            SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  // Without vertical sync: a frame must not hold the program up until the
  // screen's next refresh.
  if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (renderer && RastersOnTheProcessor()) {
    SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    error = SDL_GetError();
    StopWindow();
    return false;
  }
  openedSize = windowedSize = {width, height};
  fullScreen = false;
  SDL_StartTextInput();
  SetClipboardRoutines({GetDesktopClipboard, SetDesktopClipboard});
  shown.mustRedraw = true;
  swallowText = false;
  frames = 0;
  nextLook = Clock::now();
  SetKeyboardHooks({Pump, Wait});
  PresentFrame();
  return true;
}

void StopWindow() {
  if (window && windowedSize != openedSize) SaveWindowSize(windowedSize);
  SetKeyboardHooks({});
  SetClipboardRoutines({});
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  texture = nullptr;
  renderer = nullptr;
  window = nullptr;
  textureWidth = textureHeight = 0;
  shown.picture = nullptr;
  SDL_Quit();
}

void PresentFrame() {
  if (!renderer) return;
  Draw();
  SDL_RenderPresent(renderer);
  lastFrame = Clock::now();
  ++frames;
}

std::uint64_t FramesPresented() { return frames; }

bool ReadWindowPixels(int& width, int& height, std::vector<bgi::Rgb>& pixels) {
  if (!renderer) return false;
  Draw();
  if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) return false;
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(width) * height);
  const bool read = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), width * 4) == 0;
  SDL_RenderPresent(renderer);
  if (!read) return false;
  pixels.resize(argb.size());
  for (std::size_t i = 0; i < argb.size(); ++i)
    pixels[i] = {static_cast<std::uint8_t>(argb[i] >> 16), static_cast<std::uint8_t>(argb[i] >> 8),
                 static_cast<std::uint8_t>(argb[i])};
  return true;
}

void PostWindowKey(std::int32_t sdlKey, std::uint16_t sdlModifiers) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.windowID = SDL_GetWindowID(window);
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = sdlKey;
  event.key.keysym.scancode = SDL_GetScancodeFromKey(sdlKey);
  event.key.keysym.mod = sdlModifiers;
  SDL_PushEvent(&event);
}

void PostWindowText(std::string_view utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  event.text.windowID = SDL_GetWindowID(window);
  const std::size_t length = std::min(utf8.size(), sizeof event.text.text - 1);
  std::memcpy(event.text.text, utf8.data(), length);
  SDL_PushEvent(&event);
}

void PostWindowClose() {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = SDL_GetWindowID(window);
  event.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&event);
}

}  // namespace vimra::platform::display::internal
