// How far a run lies from the measured data: for each matched variable, the
// root mean square of the model's value minus the measured one, the model
// taken linearly between its steps at each data abscissa the run reached.
//
// A run is tallied step by step as it is made, so that a run of any length
// is measured without keeping its rows:
//
//   analysis::DeviationTally tally = analysis::StartDeviation(data, run);
//   ... after each step: analysis::AddStep(tally, run.current);
//   std::vector<analysis::Deviation> d = analysis::Deviations(tally);
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/data_file.h"
#include "engine/run_state.h"

namespace vimra::analysis {

struct Deviation {
  std::string variable;  // code page 865, as the model names it
  double rms = 0;
  int points = 0;  // the data points the run reached
};

// One matched variable's measurements, sorted by their abscissa, and what
// the run made of them so far.
struct DeviationSeries {
  std::string variable;
  std::uint8_t number = 0;  // the name's number in the run
  std::vector<double> abscissae;
  std::vector<double> measured;
  // Model minus measurement at each point; NaN until the run reaches it.
  std::vector<double> residuals;
  int reached = 0;
  // The series' last point of the current curve.
  bool hasLast = false;
  double lastX = 0;
  double lastY = 0;
};

struct DeviationTally {
  std::uint8_t abscissa = 0;  // 0 when the model has no such variable
  std::vector<DeviationSeries> series;
};

// A series for each column matched to a variable of the run other than the
// abscissa, with the column's rows that have both values.
DeviationTally StartDeviation(const DataFile& data, const engine::ModelRun& run);

// The next step of the run: the first of each pass (a curve break) stands
// alone, a stopped one counts for nothing.
void AddStep(DeviationTally& tally, const engine::StepState& state);

// Every point of every series reached: the rest of the run changes nothing.
bool AllReached(const DeviationTally& tally);
// The data's points, in all series together.
int PointCount(const DeviationTally& tally);

std::vector<Deviation> Deviations(const DeviationTally& tally);

// A deviation with three significant digits and the decimal mark given:
// "0,00123", "12,3", "1,23E-06".
std::string FormatDeviation(double value, char decimal);
// "41 punkter", "1 punkt".
std::string PointsText(int points);
// The strip's line after a run: "Afvigelse (RMS)  X: 0,00123  (41 punkter)",
// each matched variable in turn; empty without one.
std::string DeviationStripText(std::span<const Deviation> deviations, char decimal);

}  // namespace vimra::analysis
