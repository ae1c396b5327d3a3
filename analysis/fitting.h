// Fitting constants of the value set to measured data: least squares over
// whole runs, by Levenberg-Marquardt (Eigen's unsupported module). Every
// trial compiles nothing and draws nothing: it is one run of the model, from
// VÆRDIER until the run has reached the data's last abscissa, in a model run
// of the fit's own, so the caller's model and run never change.
//
//   analysis::FitSetup setup{valuesText, modelText, options, {"K", "B"}};
//   analysis::FitResult fit = analysis::FitConstants(setup, data);
//   if (fit.outcome == analysis::FitOutcome::Failed) ... fit.reason ...;
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/data_file.h"
#include "lang/options.h"

namespace vimra::analysis {

inline constexpr int MaxFittedConstants = 3;
// A trial that has not reached the data's last abscissa after this many
// steps is taken as one that never will.
inline constexpr std::int32_t DefaultFitStepLimit = 1'000'000;

struct PresetConstant {
  std::string name;  // code page 865
  double value = 0;
};

struct FitSetup {
  // Code page 865, as the editor holds them (or a file's text converted).
  std::string valuesText;
  std::string modelText;
  lang::Options options;
  std::vector<std::string> constants;  // 1 to 3 constants of the value set
  // Set before the fit: a fitted one starts from its value here.
  std::vector<PresetConstant> presets;
  // Every integration's method (engine::OverrideMethod), when given.
  std::optional<std::uint8_t> method;
  std::int32_t stepLimit = DefaultFitStepLimit;
};

struct FitControl {
  // After each iteration: its number and the best RMS so far.
  std::function<void(int iteration, double rms)> progress;
  // Asked between and during trials; true ends the fit with the best values
  // found so far.
  std::function<bool()> stopRequested;
};

enum class FitOutcome {
  Converged,
  Stopped,       // by the stop request; the best values so far
  NotConverged,  // the values are the best found, the reason says why
  Failed,        // no values: the reason says why
};

struct FittedConstant {
  std::string name;
  double start = 0;
  double value = 0;
  double standardError = 0;  // NaN when the data cannot tell it
};

struct FitResult {
  FitOutcome outcome = FitOutcome::Failed;
  std::string reason;  // Danish, code page 865; empty when converged
  std::vector<FittedConstant> constants;
  double rmsBefore = 0;
  double rmsAfter = 0;
  int points = 0;
  int iterations = 0;
  int runs = 0;
};

FitResult FitConstants(const FitSetup& setup, const DataFile& data, const FitControl& control = {});

// A fitted value as VÆRDIER and a report write it: rounded to the second
// significant digit of its standard error, the error likewise ("24.49" and
// "0.12"); without an error, to six significant digits.
std::string FormatFitted(double value, double standardError);
std::string FormatStandardError(double value, double standardError);

// "K = 24.49 ± 0.12" in code page 865.
std::string FittedLine(const FittedConstant& constant);

// The value set's text with each constant's number replaced by its text,
// on the last line that gives the constant one number ("K := 20  // N/m"):
// the line a run ends VÆRDIER with. Everything else, the blanks and the
// comment of that line included, stays as it was; a name without such a
// line changes nothing.
struct NewConstant {
  std::string name;
  std::string text;  // the number as it is to stand, "24.49" or "-3E-05"
};
std::string RewriteConstants(std::string_view valuesText, std::span<const NewConstant> constants);

}  // namespace vimra::analysis
