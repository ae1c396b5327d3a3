#include "workbench/session.h"

namespace vimra::workbench {

namespace {

// Per process: the one pointer to the session in use, which main and each
// test case set.
SessionRecord* current = nullptr;

}  // namespace

SessionRecord& Session() { return *current; }

void UseSession(SessionRecord& session) {
  current = &session;
  screen::UseScreen(session.screen);
  settings::UseSettings(session.settings);
}

}  // namespace vimra::workbench
