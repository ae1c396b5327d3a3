/*
 * Holds which back end runs, together with the hooks, clipboard routines and shown picture that
 * the back ends and the program share. A start goes through StopDisplay first, and current names a
 * back end only once it has started. Signal handlers just leave flags, which a back end's look at
 * the keyboard turns into the end or close hook. Failures to start or to load a script pass
 * through Fail, which keeps the text DisplayError hands out.
 */
#include "graphics/display/display.h"

#include <signal.h>

#include <csignal>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "graphics/display/backend.h"
#include "platform/dos.h"
#include "graphics/png.h"

namespace vimra::platform::display {

namespace {

DisplayKind current = DisplayKind::None;
std::string lastError;
// Null stands for the graphics screen, looked up afresh by ShownFramebuffer at each call.
const bgi::Framebuffer* shownPicture = nullptr;
DisplayHook closeHook = nullptr;
DisplayHook endHook = nullptr;
DisplayHook printScreenHook = nullptr;
DisplayHook pageHiddenHook = nullptr;
DisplayHook pageShownHook = nullptr;
bool closing = false;
bool ending = false;

// Set by the signal handlers, read and cleared by the keyboard look.
volatile std::sig_atomic_t interruptCaught = 0;
volatile std::sig_atomic_t endCaught = 0;

// Very little may be done inside a signal handler, so it only sets a flag; the hooks run later,
// from ActOnSignals, as ordinary code.
void CatchInterrupt(int) { interruptCaught = 1; }
void CatchEnd(int) { endCaught = 1; }

void Catch(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // A wait for a key is woken all the same: poll is never restarted.
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

std::string ownClipboard;
// Tells a clipboard that was given an empty text from one that was never given any.
bool ownClipboardHolds = false;

bool GetOwnClipboard(std::string& utf8) {
  utf8 = ownClipboard;
  return ownClipboardHolds;
}

bool SetOwnClipboard(std::string_view utf8) {
  ownClipboard.assign(utf8);
  ownClipboardHolds = true;
  return true;
}

// Both pointers stay non-null, since SetClipboardRoutines replaces an incomplete pair, and so the
// calls through them need no check.
ClipboardRoutines clipboard{GetOwnClipboard, SetOwnClipboard};

// An unset variable and an empty one give the same empty view. The view points into the
// environment itself, so it holds only until the variable is changed.
std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string_view(value) : std::string_view{};
}

bool DesktopThere() { return !Environment("DISPLAY").empty() || !Environment("WAYLAND_DISPLAY").empty(); }

bool Fail(std::string why) {
  lastError = std::move(why);
  return false;
}

// The hook, unless it is running already.
void RunOnce(bool& running, DisplayHook hook) {
  if (running) return;
  // The hook may leave by an exception (tests end a script that way).
  struct Reset {
    // A reference to the caller's flag, so that the flag is lowered on a normal return and on an
    // exception alike; left raised, it would block the hook from then on.
    bool& flag;
    ~Reset() { flag = false; }
  } reset{running};
  running = true;
  hook();
}

}  // namespace

namespace internal {

const bgi::Framebuffer& ShownFramebuffer() { return shownPicture ? *shownPicture : bgi::Screen(); }

bool ShowsSomethingNew(const ShownFrame& shown, const bgi::Framebuffer& picture) {
  // The address is compared as well as the change count, because two different pictures can have
  // the same count.
  return shown.mustRedraw || &picture != shown.picture || picture.changes != shown.changes ||
         picture.width != shown.width || picture.height != shown.height ||
         std::memcmp(picture.palette.data(), shown.palette.data(), sizeof shown.palette) != 0;
}

void MarkShown(ShownFrame& shown, const bgi::Framebuffer& picture) {
  // The closing false clears mustRedraw, so the next comparison rests on the picture alone.
  shown = {&picture, picture.changes, picture.width, picture.height, picture.palette, false};
}

std::array<std::uint32_t, 256> PackedPalette(const bgi::Framebuffer& picture, int redShift, int blueShift) {
  // Every colour number has a palette entry, so the pixels index it unchecked.
  static_assert(std::tuple_size_v<decltype(bgi::Framebuffer::palette)> == 256);
  std::array<std::uint32_t, 256> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const bgi::Rgb c = picture.palette[i];
    // The components are widened before the shift, so that red or blue moved to the top bits
    // cannot overflow an int. With red at 16 and blue at 0, the colour 1, 2, 3 becomes 0xFF010203;
    // with the shifts swapped, 0xFF030201.
    colours[i] = 0xFF000000u | std::uint32_t{c.r} << redShift | std::uint32_t{c.g} << 8 | std::uint32_t{c.b} << blueShift;
  }
  return colours;
}

void RequestClose() {
  // Halt must not return here, as the next line would call a null hook.
  if (!closeHook) Halt(0);
  RunOnce(closing, closeHook);
}

// The two hooks have a flag each, so an end that arrives while the close hook is still asking gets
// through. Without an end hook both share the close flag, and the second request is dropped.
void RequestEnd() {
  if (endHook) RunOnce(ending, endHook);
  else RequestClose();
}

void ActOnSignals() {
  if (endCaught) {
    // Cleared before the hook runs, so a signal caught during the hook is kept for the next look.
    endCaught = 0;
    RequestEnd();
  }
  if (interruptCaught) {
    interruptCaught = 0;
    RequestClose();
  }
}

void RequestPrintScreen() {
  if (printScreenHook) printScreenHook();
}

void PageVisibility(bool hidden) {
  if (DisplayHook hook = hidden ? pageHiddenHook : pageShownHook) hook();
}

}  // namespace internal

bool StartDisplay() {
  const std::string_view wanted = Environment("VIMRA_DISPLAY");
  DisplayKind kind = DisplayKind::Headless;
  if (wanted == "window") {
    kind = DisplayKind::Window;
  } else if (wanted.empty() || wanted == "auto") {
    if (DesktopThere()) {
      // When the window fails, kind is still Headless and the headless start below takes over.
      // That start clears lastError, so the reason has to be printed first.
      if (StartDisplay(DisplayKind::Window)) return true;
      // Otherwise a user at the desktop would see the program end at once
      // without a word: a headless run without a script has no keys.
      std::fprintf(stderr, "vimra: %s; kører uden vindue\n", lastError.c_str());
    }
  } else if (wanted != "headless") {
    // An unknown value also ends a display that was already running.
    StopDisplay();
    return Fail("VIMRA_DISPLAY skal være window, headless eller auto, ikke " + std::string(wanted));
  }
  if (!StartDisplay(kind)) return false;
  const std::string_view keys = Environment("VIMRA_KEYS");
  // StopDisplay leaves lastError alone, so the reason the script failed can still be read after
  // the display is gone.
  if (kind == DisplayKind::Headless && !keys.empty() && !LoadKeyScriptFile(std::string(keys))) {
    StopDisplay();
    return false;
  }
  return true;
}

bool StartDisplay(DisplayKind kind) {
  StopDisplay();
  lastError.clear();
  switch (kind) {
    case DisplayKind::Window: {
      std::string why;
      if (!internal::StartWindow(why)) return Fail("intet vindue: " + why);
      break;
    }
    case DisplayKind::Headless:
      internal::StartHeadless();
      break;
    case DisplayKind::None:
      return true;
  }
  // Set last: a window that could not start leaves None here, and StopDisplay then has nothing to
  // take down.
  current = kind;
  return true;
}

void StopDisplay() {
  if (current == DisplayKind::Window) internal::StopWindow();
  if (current == DisplayKind::Headless) internal::StopHeadless();
  current = DisplayKind::None;
}

DisplayKind CurrentDisplay() { return current; }

const std::string& DisplayError() { return lastError; }

void ShowFramebuffer(const bgi::Framebuffer* picture) { shownPicture = picture; }

void SetCloseHook(DisplayHook hook) { closeHook = hook; }

void SetEndHook(DisplayHook hook) { endHook = hook; }

void CatchEndSignals() {
  Catch(SIGINT, CatchInterrupt);
  Catch(SIGTERM, CatchEnd);
  Catch(SIGHUP, CatchEnd);
  Catch(SIGXFSZ, SIG_IGN);
}

void SetPrintScreenHook(DisplayHook hook) { printScreenHook = hook; }

void SetClipboardRoutines(ClipboardRoutines routines) {
  if (!routines.get || !routines.set) routines = {GetOwnClipboard, SetOwnClipboard};
  clipboard = routines;
}

bool GetClipboardText(std::string& utf8) {
  // Emptied first, so a routine that fails without writing does not leave the caller's old text
  // behind.
  utf8.clear();
  return clipboard.get(utf8);
}

bool SetClipboardText(std::string_view utf8) { return clipboard.set(utf8); }

void SetPageHooks(DisplayHook hidden, DisplayHook shown) {
  pageHiddenHook = hidden;
  pageShownHook = shown;
}

bool SaveScreenshot(const std::string& hostPath) { return WritePng(hostPath, internal::ShownFramebuffer()); }

bool LoadKeyScript(std::string_view text) {
  if (current != DisplayKind::Headless) return Fail("et tastescript kræver VIMRA_DISPLAY=headless");
  std::vector<ScriptItem> items;
  std::string why;
  // Parsed in full before anything is replaced, so a faulty script leaves the previous one in
  // place.
  if (!ParseKeyScript(text, items, why)) return Fail(why);
  // A shot lands where the script was started, though the program may change
  // its directory before the shot is taken.
  std::error_code ec;
  // If the directory cannot be told, ec is set and the shots keep their relative paths.
  const std::filesystem::path start = std::filesystem::current_path(ec);
  for (ScriptItem& item : items)
    if (item.kind == ScriptItem::Kind::Shot && !ec && std::filesystem::path(item.path).is_relative())
      item.path = (start / item.path).string();
  internal::SetHeadlessScript(std::move(items));
  return true;
}

bool LoadKeyScriptFile(const std::string& hostPath) {
  std::ifstream file(hostPath, std::ios::binary);
  if (!file) return Fail("tastescriptet " + hostPath + " kan ikke læses");
  std::error_code ec;
  // On failure file_size answers the largest possible number, so ec decides whether the size
  // counts. The call has to stand first, because it is what sets ec.
  if (std::filesystem::file_size(hostPath, ec) > LargestWholeFile && !ec)
    return Fail("tastescriptet " + hostPath + " er for stort");
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // The new text is put together from lastError before Fail overwrites it, so the file's name goes
  // in front of the script's line and problem.
  if (!LoadKeyScript(text)) return Fail(hostPath + ": " + lastError);
  return true;
}

}  // namespace vimra::platform::display
