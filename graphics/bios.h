// The machine's resident services: the keyboard buffer, the text screen and
// the question an RC machine answers about itself.
#pragma once

#include <cstdint>

namespace vimra::platform {

// --- keyboard ---------------------------------------------------------------

// One keystroke as the keyboard service reports it: an ordinary key is its
// character with the key's scan code; an extended key has character 0.
struct BiosKey {
  std::uint8_t character = 0;
  std::uint8_t scanCode = 0;

  bool operator==(const BiosKey&) const = default;
};

// The display (or a key script, or a test) puts keys in; the program takes
// them out in order.
void PushBiosKey(BiosKey key);
void ClearBiosKeys();
bool BiosKeyAvailable();  // never blocks: pumps the host once, then looks
// The key BiosReadKey would answer next, left in the buffer; false when the
// buffer is empty. Never pumps.
bool BiosPeekKey(BiosKey& key);

// Waits for a key. While the buffer is empty the wait hook is called; when
// there is no hook, or the hook says no key will ever come (a closed window,
// a finished script), the answer is Ctrl-Break (character 0, scan code 0).
BiosKey BiosReadKey();

// Waits until a key is there or the milliseconds have passed, whichever
// comes first; the key stays in the buffer. When no key will ever come,
// Ctrl-Break is put in the buffer, as BiosReadKey would answer.
void BiosWaitForKey(int milliseconds);

struct KeyboardHooks {
  void (*pump)() = nullptr;  // lets the host deliver pending events, never blocks
  // Blocks until a key may be there or the milliseconds (negative: no
  // limit) have passed; false: no key will ever come.
  bool (*wait)(int milliseconds) = nullptr;
};
void SetKeyboardHooks(KeyboardHooks hooks);

// --- text screen ------------------------------------------------------------

// Clears the terminal and homes the cursor when standard output is one;
// otherwise (output redirected) nothing is written.
void BiosClearTextScreen();
void BiosSetCursor(int row, int column);  // from 0

// --- machine kind -----------------------------------------------------------

// The screen-frequency byte of the RC system block, or -1 where there is no
// system block (an IBM-compatible PC). This platform acts as an RC machine
// only when told so: VIMRA_MACHINE=RC50 answers 0 (50 Hz), RC60 answers 2.
int RcSystemBlockFrequencyByte();

}  // namespace vimra::platform
