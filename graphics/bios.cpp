/*
 * Queues keystrokes between the code that pushes them and the program that reads them, writes two
 * terminal escape sequences, and answers a machine question from the environment. A read from an
 * empty queue runs the pump hook and then the wait hook, which deliver keys by calling PushBiosKey
 * before they return.
 */
#include "graphics/bios.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/dos.h"

namespace vimra::platform {

namespace {

// The keys typed and not yet read, from next on. A vector, which takes no
// memory until the first key: a static that allocates would end the program
// before main, where no "For lidt lager." can be said.
struct KeyBuffer {
  std::vector<BiosKey> keys;
  std::size_t next = 0;

  bool empty() const { return next == keys.size(); }
  const BiosKey& front() const { return keys[next]; }
  void push_back(BiosKey key) {
    if (empty()) clear();
    keys.push_back(key);
  }
  void pop_front() {
    // Taking a key only moves next; the storage is rewound when the last one goes. With two keys
    // queued, the first pop leaves next at 1 and the second sets it back to 0.
    if (++next == keys.size()) clear();
  }
  void clear() {
    keys.clear();
    next = 0;
  }
};

KeyBuffer keyBuffer;
KeyboardHooks hooks;

}  // namespace

void PushBiosKey(BiosKey key) { keyBuffer.push_back(key); }

void ClearBiosKeys() { keyBuffer.clear(); }

bool BiosKeyAvailable() {
  if (keyBuffer.empty() && hooks.pump) hooks.pump();
  return !keyBuffer.empty();
}

bool BiosPeekKey(BiosKey& key) {
  if (keyBuffer.empty()) return false;
  key = keyBuffer.front();
  return true;
}

BiosKey BiosReadKey() {
  while (keyBuffer.empty()) {
    if (hooks.pump) hooks.pump();
    if (!keyBuffer.empty()) break;
    // The wait hook may push a key and still answer false, so the buffer is looked at again before
    // Ctrl-Break is given. A true answer without a key goes round the loop once more.
    if (!hooks.wait || !hooks.wait(-1)) {
      if (keyBuffer.empty()) return BiosKey{0, 0};
    }
  }
  const BiosKey key = keyBuffer.front();
  keyBuffer.pop_front();
  return key;
}

void BiosWaitForKey(int milliseconds) {
  if (BiosKeyAvailable()) return;
  if (!hooks.wait) {
    // ms counts turns of Idle, not measured time.
    for (int ms = 0; ms < milliseconds && !BiosKeyAvailable(); ++ms) Idle();
    return;
  }
  if (!hooks.wait(milliseconds) && keyBuffer.empty()) keyBuffer.push_back(BiosKey{0, 0});
}

void SetKeyboardHooks(KeyboardHooks newHooks) { hooks = newHooks; }

void BiosClearTextScreen() {
  if (!isatty(STDOUT_FILENO)) return;
  std::fputs("\x1b[2J\x1b[H", stdout);
  std::fflush(stdout);
}

void BiosSetCursor(int row, int column) {
  if (!isatty(STDOUT_FILENO)) return;
  // The terminal counts from 1, so row 0, column 0 is sent as 1;1.
  std::printf("\x1b[%d;%dH", row + 1, column + 1);
  std::fflush(stdout);
}

int RcSystemBlockFrequencyByte() {
  const char* machine = std::getenv("VIMRA_MACHINE");
  if (!machine) return -1;
  const std::string_view kind(machine);
  if (kind == "RC50") return 0;
  if (kind == "RC60") return 2;
  return -1;
}

}  // namespace vimra::platform
