// What the sections ask of the model system: the key strip, questions in
// it, and compiling on demand. The section loop above them calls the
// sections; the sections call down to these and never up to the loop.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/fitting.h"
#include "lang/animation_text.h"

namespace vimra::workbench {

// --- the sections and their windows ------------------------------------------

enum SectionNumber : int {
  ChoiceSection = 0,  // VALG
  ModelSection = 1,
  ValuesSection = 2,
  GraphSection = 3,
  TableSection = 4,
  StatusSection = 5,
  DiskSection = 6,
  // The animation text: reached from VALG and GRAF, and by Up and Down
  // between VÆRDIER and GRAF only while the model has one.
  AnimationSection = 7,
};
inline constexpr int SectionCount = 8;
extern const std::array<std::string_view, SectionCount> SectionNames;

// What entering the model system starts afresh.
struct SectionsRecord {
  int CurrentSection = ChoiceSection;
  int OtherSection = DiskSection;
  std::uint8_t WindowMode = 1;  // 1 two windows side by side, 2 one over the whole width
  // The graph's choices travel with its window when the windows swap.
  bool ScaledAxes = true;
  bool OtherScaledAxes = true;
  bool PlotPoints = false;
  std::uint8_t SavedGraphMode = 0;
  std::uint8_t OtherSavedGraphMode = 0;
  std::uint8_t CurrentCurve = 1;  // 1..3
};

// Empty names, minima 0, maxima 10, and curve 1 current.
void ResetViewSettings();

// --- what the sections ask of the model system -------------------------------

// The two key lines of the current section in window 3.
void ShowKeyLines();

// A question in window 3: the prompt at (column, row), then one key
// (oneKey) or a line of at most maxLength characters edited one column
// after it. The key that ended it is in InputLastChar/InputLastScan.
void AskLine(std::string& answer, int column, int row, int maxLength, std::string_view prompt, bool oneKey,
             bool clearFirst);

// Compiles VÆRDIER and MODEL; Compiled and ModelStatus tell how it went.
void CompileModel();
// VÆRDIER with the constants' numbers replaced and the rest of the text as it
// was (the fit's J and the adjust panel's); false when the text would no
// longer fit its buffer, and then nothing changed.
bool WriteConstantsIntoValues(const std::vector<analysis::NewConstant>& constants);
// The animation text's errors, compiled against the model, which is compiled
// first when it is not; none for a model without one of the texts, and none
// while the model itself has errors, which GRAF and TABEL show. Nothing of
// the compile stays in the run's arena.
std::vector<lang::AnimationError> CheckAnimation();
// After a failed compile: on to the editor of the text with errors.
void GoToErrors();
// GRAF and TABEL on entry: compiles when needed; false after a failed
// compile, which leads on to the errors and leaves the view as any view is
// left, with its table file finished.
bool CompileForView();

}  // namespace vimra::workbench
