// The display: what shows the graphics framebuffer and feeds the keyboard.
// There are two back ends: a window on the desktop, and a headless one that
// shows nothing, runs on virtual time and types its keys from a key script
// (README.md describes the format and the choice of back end).
//
// The display does its work when the program looks at the keyboard: a poll
// (KeyWaiting) delivers what the host has for it and shows a new picture at
// most about 60 times a second, and only when the picture changed; a wait
// for a key shows the picture at once.
#pragma once

#include <string>
#include <string_view>

#include "graphics/bgi/graphics.h"

namespace vimra::platform::display {

enum class DisplayKind { None, Window, Headless };

// Chooses the back end from VIMRA_DISPLAY: "window", "headless", or unset
// (or "auto"): a window when there is a desktop to open it on, headless when
// not. A headless display reads its key script from the file VIMRA_KEYS
// names, when it names one. false when the choice cannot be honoured (a
// window asked for and impossible, an unknown value, a faulty key script);
// DisplayError says why and no display runs.
bool StartDisplay();
// The given back end, without looking at the environment.
bool StartDisplay(DisplayKind kind);
// Closes the window, gives the keyboard, the clock and the idle loop back to
// the host. The exit chain's screen closing calls it.
void StopDisplay();
DisplayKind CurrentDisplay();
const std::string& DisplayError();

// What the display shows: the graphics screen (bgi::Screen()) unless another
// picture is given; nullptr goes back to the graphics screen. The picture
// must outlive its showing.
void ShowFramebuffer(const bgi::Framebuffer* picture);

// Closing the window (the window manager's close, the window's button, a
// script's <Close>) is the user's wish to leave, and so is Ctrl-C in the
// terminal: the close hook is called then, from inside the keyboard look; it
// is meant to ask whether to end. A close that comes while Alt is held is
// the window manager taking Alt-F4, and arrives as that key instead. The end
// of a key script and SIGTERM or SIGHUP leave no one to ask: the end hook is
// called, meant to keep the unsaved model and end the program. Without an
// end hook the close hook stands in for it; without either the program ends
// through Halt(0). When a hook returns, the window stays open; at the end of
// a script the waiting program gets Ctrl-Break.
using DisplayHook = void (*)();
void SetCloseHook(DisplayHook hook);
void SetEndHook(DisplayHook hook);
// Makes SIGINT a close and SIGTERM and SIGHUP an end, each acted on at the
// next look at the keyboard (a wait for a key wakes for it); a file grown
// beyond ulimit -f fails its write instead of ending the program.
void CatchEndSignals();
// The Print Screen key (in a script <PrintScreen>); without a hook it is
// ignored.
void SetPrintScreenHook(DisplayHook hook);

// The system's clipboard, as UTF-8 text. Each back end puts its own in: the
// window the desktop's; headless (and with no display) a text of the
// program's own, which a key script sets. GetClipboardText is false when the
// clipboard holds no text; SetClipboardText when the text could not be put
// there.
struct ClipboardRoutines {
  bool (*get)(std::string& utf8) = nullptr;
  bool (*set)(std::string_view utf8) = nullptr;
};
// Routines without one of the two go back to the program's own text.
void SetClipboardRoutines(ClipboardRoutines routines);
bool GetClipboardText(std::string& utf8);
bool SetClipboardText(std::string_view utf8);
// In a browser a hidden page (another tab, or the tab or the browser being
// closed) may end without another word and cannot wait for anything: hidden
// keeps at once what must not be lost; shown, when the page comes back,
// takes back what hidden left for a next start. Called from inside a wait.
void SetPageHooks(DisplayHook hidden, DisplayHook shown);

// A PNG of the picture the display shows, at its own size and colours.
bool SaveScreenshot(const std::string& hostPath);

// Headless only: the keys to type from now on, replacing what was left of
// the previous script. false for a faulty script (DisplayError says where)
// or when the display is not headless.
bool LoadKeyScript(std::string_view text);
bool LoadKeyScriptFile(const std::string& hostPath);

}  // namespace vimra::platform::display
