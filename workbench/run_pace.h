// The pace of a run the user watches (GRAF's drawing, a TABEL page), as the
// workbench shows it and changes it: at the right end of the key strip's
// last row, where the sections write nothing, and with "+" and "-". While
// a run goes it is short; while GRAF, TABEL or STATUS waits for a key the
// longer hint names the keys too.
#pragma once

#include <cstdint>

namespace vimra::workbench {

// The run goes on at the pace of the settings from now (screen::StartPace),
// and the strip says so.
void StartWatchedPace(std::int32_t shown = 0);
// "+" doubles the pace, "-" halves it, and the strip shows the new one;
// false for any other key.
bool TakePaceKey(std::uint8_t character);
// After a key, the run goes on at the pace of the settings from now.
void ResumeWatchedPace();
void ShowPace();
void HidePace();
// While no run goes: the pace the next run goes at and the keys that
// change it, over the short form's place and the columns left of it.
void ShowPaceHint();
void HidePaceHint();
// "+" and "-" while no run goes, the hint showing the new pace; false for
// any other key.
bool TakeIdlePaceKey(std::uint8_t character);
// A step of a run drawn without its keys (the demonstration): waited for at
// the pace, "+" and "-" taken on the way. Any other key is left for what
// follows, and the rest of the run goes at once.
void AwaitUnwatchedStep();

}  // namespace vimra::workbench
