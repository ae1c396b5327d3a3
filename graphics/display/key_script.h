// Keys by name, and key scripts: what a headless run types. The window's
// keys go through the same names, so both back ends report a key alike.
// The script format is described in README.md.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/bios.h"

namespace vimra::platform::display {

enum class KeyModifier { None, Shift, Ctrl, Alt };

// The pair the keyboard service reports for a named key held with a
// modifier: "F1".."F12", "Up", "Down", "Left", "Right", "Home", "End",
// "PgUp", "PgDn", "Ins", "Del", "Enter", "Esc", "Backspace", "Tab",
// "Space", the letters "A".."Z" and the digits "0".."9" (names are compared
// without regard to case). No value for a combination the keyboard service
// of the PC does not report; it is lost there as well.
std::optional<BiosKey> NamedBiosKey(std::string_view name, KeyModifier modifier);

// The pair for a key pressed in a browser's page, exactly as the window
// gives it: name as the keyboard event's key names it ("F1", "Up",
// "Enter", ...) or, for a letter or digit, the key it lies on ("A", "7");
// altGraph is AltGr. Letters and digits give a pair only with Ctrl or Alt
// alone (otherwise they come as typed text); no value for what the PC
// does not report.
std::optional<BiosKey> BiosKeyForPageKey(std::string_view name, bool shift, bool ctrl, bool alt, bool altGraph);

// The scan code that comes with a typed character (code page 865): the key
// it lies on, on a Danish keyboard for æ ø å and on a US one for the rest;
// 0 when the character has no key of its own.
std::uint8_t ScanCodeOfCharacter(std::uint8_t character);

// The keys that type a UTF-8 text: each character its code page 865 byte
// with the scan code of its key. Characters that code page 865 cannot hold
// (and bytes that are not UTF-8) are left out; the first of them is put in
// lost when it is given.
std::vector<BiosKey> TypedBiosKeys(std::string_view utf8, std::string* lost = nullptr);

struct ScriptItem {
  enum class Kind { Key, PrintScreen, Close, Wait, Shot, Clipboard };
  Kind kind = Kind::Key;
  BiosKey key;                    // Key
  std::int64_t milliseconds = 0;  // Wait: virtual time
  std::string path;               // Shot: a host path (UTF-8); Clipboard: its text (UTF-8)

  bool operator==(const ScriptItem&) const = default;
};

// Reads a key script. On a fault the answer is false and error tells the
// line and what is wrong with it; items is then left as it was.
bool ParseKeyScript(std::string_view text, std::vector<ScriptItem>& items, std::string& error);

}  // namespace vimra::platform::display
