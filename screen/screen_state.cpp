#include "screen/screen_state.h"

namespace vimra::screen {

namespace {

// Per process: the record of a program without a session, and the one in
// use, which a session's start points at its own.
ScreenRecord standalone;
ScreenRecord* current = &standalone;

}  // namespace

ScreenRecord& Screen() { return *current; }

void UseScreen(ScreenRecord& record) { current = &record; }

}  // namespace vimra::screen
