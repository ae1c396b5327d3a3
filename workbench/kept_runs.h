// The runs the graph shows, kept as their points and as what they were run
// with, so that the picture can be drawn again: the previous run dimmed
// behind a new one, every run in a dash of its own beside a legend, and
// read off under the value cursor. The section keeps them as it draws;
// whatever clears the plot area forgets them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/model_run.h"
#include "engine/step_driver.h"
#include "platform/real6.h"

namespace vimra::workbench {

// What a run was made with: the constants of the value set (DT among them)
// and the method its integrations took.
struct RunSettings {
  std::vector<engine::Constant> constants;
  std::string method;  // "EULER", "RK2", "RK4"; empty for a model without integration
};

struct KeptPoint {
  platform::Real6 x;
  std::array<platform::Real6, 3> y;
  std::uint8_t present = 0;  // bit i: curve i + 1 has a value
  bool startsPiece = false;  // plotted as a point, no line from the one before
};

struct KeptRun {
  RunSettings settings;
  std::vector<KeptPoint> points;
  bool ghost = false;  // drawn dimmed
};

struct KeptRunsRecord {
  std::vector<KeptRun> runs;  // in the order they were drawn
  // A drawing is under way: its steps go to the last run.
  bool recording = false;
  RunSettings recordingSettings;
  bool legendShown = false;
};


// A run longer than this keeps its first points only.
inline constexpr std::size_t MaxKeptPoints = 200000;

// The settings of the workbench's run as it stands.
RunSettings CurrentRunSettings();
// The method names in the order the adjust panel steps through them.
inline constexpr std::array<const char*, 3> MethodNames{"EULER", "RK2", "RK4"};

// F1 starts a drawing: its steps are kept as a run of their own (a drawing
// without the section, as vimra-run's, keeps none).
void BeginKeptRun();
// One step as the graph plots it, for the x and curve variable numbers.
void KeepStep(KeptRun& run, const engine::StepState& state, std::uint8_t x, const std::array<std::uint8_t, 3>& ys,
              bool startsPiece);
// The step the section has just drawn.
void KeepDrawnStep(const engine::StepState& state, bool startsPiece);
// The plot area was cleared: the runs on it are gone; a drawing under way
// goes on into a new run.
void ForgetKeptRuns();

// The colour a ghost of a curve is drawn in: the dark twin of a bright
// colour, dark grey for the others; a palette of fewer than 16 colours has
// no dim colour, and the ghost keeps its colour in a dotted line instead.
// On the light theme's white a ghost is paler instead: the bright twin of a
// dark colour, light grey for the others.
int DimColour(int colour);
bool PaletteHasDim();

// The plot area cleared and every kept run drawn again, ghosts dimmed, and
// the legend when it is shown.
void DrawKeptRuns();

}  // namespace vimra::workbench
