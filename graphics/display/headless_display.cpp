// The display without a screen. Its clock is virtual: it stands still while
// the program works and moves only while the program waits, a millisecond for
// each turn of an idle loop and as far as the script's next wait says while
// the program waits for a key. A run is therefore the same on any machine,
// at any load, and takes no longer than the computing does.
//
// The script is worked off in order whenever the program looks at the
// keyboard. A poll takes the next key only once the time of the waits before
// it has passed, so a key meant for after a pause cannot be snatched by a
// program that polls while it draws; a wait for a key lets that time pass at
// once. A shot is taken only when the program waits for a key: a screen
// caught between two polls would show whatever half of a drawing was done.
// A wait with a time limit (the pace of a run between its steps) is a wait
// too: the clock moves up to its limit, and the script's keys and shots due
// by then come, so a script meets a paced run at a known step.

#include <cstdint>
#include <cstdio>
#include <utility>

#include "graphics/display/backend.h"
#include "graphics/display/display.h"
#include "platform/dos.h"

namespace vimra::platform::display::internal {

namespace {

// The virtual clock starts at noon, so that no run meets midnight unless
// its script waits half a day.
constexpr std::int64_t StartOfRun = 12LL * 3600 * 1000;
constexpr std::int64_t MillisecondsPerDay = 24LL * 3600 * 1000;

std::int64_t virtualClock = 0;
std::vector<ScriptItem> script;
std::size_t next = 0;
// When the item at next became the one to do: its wait counts from there.
std::int64_t itemStarted = 0;

TimeOfDay VirtualTime() {
  const std::int64_t ms = (StartOfRun + virtualClock) % MillisecondsPerDay;
  TimeOfDay t;
  t.hours = static_cast<int>(ms / 3'600'000);
  t.minutes = static_cast<int>(ms / 60'000 % 60);
  t.seconds = static_cast<int>(ms / 1000 % 60);
  t.hundredths = static_cast<int>(ms / 10 % 100);
  return t;
}

void IdleTurn() { ++virtualClock; }

std::int64_t VirtualMilliseconds() { return virtualClock; }

void Done() {
  ++next;
  itemStarted = virtualClock;
}

void Shot(const std::string& path) {
  if (!display::SaveScreenshot(path)) std::fprintf(stderr, "vimra: the screenshot %s could not be written\n", path.c_str());
}

// Works off the script up to the next key. waiting: the program waits for a
// key, so time may pass (up to limit) and the end of the script means no key
// will come.
bool Advance(bool waiting, std::int64_t limit = INT64_MAX) {
  while (next < script.size()) {
    const ScriptItem& item = script[next];
    switch (item.kind) {
      case ScriptItem::Kind::Wait: {
        const std::int64_t due = itemStarted + item.milliseconds;
        if (virtualClock < due) {
          if (!waiting) return false;
          if (due > limit) {
            virtualClock = limit;
            return true;
          }
          virtualClock = due;
        }
        Done();
        break;
      }
      case ScriptItem::Kind::Shot: {
        if (!waiting) return false;
        const std::string path = item.path;
        Done();
        Shot(path);
        break;
      }
      // The hooks may read keys themselves, so the item is done before
      // they run and they go on with the rest of the script.
      case ScriptItem::Kind::PrintScreen:
        Done();
        RequestPrintScreen();
        break;
      case ScriptItem::Kind::Clipboard:
        SetClipboardText(item.path);
        Done();
        break;
      case ScriptItem::Kind::Close:
        Done();
        RequestClose();
        break;
      case ScriptItem::Kind::Key:
        PushBiosKey(item.key);
        Done();
        return true;
    }
  }
  if (waiting) RequestEnd();
  return false;
}

void Pump() {
  ActOnSignals();
  Advance(false);
}

bool Wait(int milliseconds) {
  ActOnSignals();
  return Advance(true, milliseconds < 0 ? INT64_MAX : virtualClock + milliseconds);
}

}  // namespace

void StartHeadless() {
  virtualClock = 0;
  SetClipboardRoutines({});
  SetClipboardText("");
  SetHeadlessScript({});
  SetKeyboardHooks({Pump, Wait});
  SetTimeSource(VirtualTime);
  SetMillisecondSource(VirtualMilliseconds);
  SetIdleHook(IdleTurn);
}

void StopHeadless() {
  SetKeyboardHooks({});
  SetTimeSource(nullptr);
  SetMillisecondSource(nullptr);
  SetIdleHook(nullptr);
  script.clear();
  next = 0;
}

void SetHeadlessScript(std::vector<ScriptItem> items) {
  script = std::move(items);
  next = 0;
  itemStarted = virtualClock;
}

}  // namespace vimra::platform::display::internal
