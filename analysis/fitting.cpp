/*
 * Finds the constants that bring a model's run closest to measured data by least squares, and puts
 * new numbers into a text of constants. FitConstants compiles the model once and hands a FitState
 * to Eigen's Levenberg-Marquardt search, which calls TrialFunctor; behind each call stand one or
 * more whole runs made by RunTrial. The trials share the state: each sets the fitted constants
 * anew and starts from an untouched tally, and the state gathers the best values, the count of
 * runs, a failure's reason and a stop request. RewriteConstants stands apart and works on text
 * alone.
 */
#include "analysis/fitting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include <Eigen/Dense>
#include <unsupported/Eigen/LevenbergMarquardt>

#include "analysis/deviation.h"
#include "engine/model_run.h"
#include "platform/danish_case.h"
#include "platform/real6.h"

namespace vimra::analysis {

namespace {

constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();
// The largest magnitude a run's value may take.
constexpr double ValueLimit = 8.5e37;
// How often a long trial looks at the stop request.
constexpr std::int32_t StopPollSteps = 4096;

std::string NumberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// Failed leaves its explanation in FitState::reason; Stopped leaves FitState::stopped set.
enum class Trial { Done, Failed, Stopped };

// Everything a fit keeps between its trials.
struct FitState {
  FitState(const FitSetup& fitSetup, const FitControl& fitControl) : setup(fitSetup), control(fitControl) {}

  // Setup and control are held by reference and must outlive the state.
  const FitSetup& setup;
  const FitControl& control;
  std::unique_ptr<engine::ModelRun> run = std::make_unique<engine::ModelRun>();
  DeviationTally start;  // the tally before any step
  std::string abscissaName;
  // The largest abscissa in any series, named in the message when a run ends too soon.
  double lastAbscissa = 0;
  std::string reason;
  // Stays set once a stop was asked for, and tells a stop from a failure where the solver reports
  // both alike.
  bool stopped = false;
  // Turned off after the search, so that the runs for the standard errors are made even when the
  // user has stopped the fit.
  bool stopAllowed = true;
  int runs = 0;
  // The best values a whole trial was made with.
  Eigen::VectorXd best;
  // Infinite at first, so that any whole trial with a finite sum beats it.
  double bestSquares = std::numeric_limits<double>::infinity();
};

// Lists the constants as a Danish sentence does: "A = 1, B = 2 og C = 3".
std::string ValuesText(const FitState& s, const Eigen::VectorXd& x) {
  std::string text;
  for (std::size_t i = 0; i < s.setup.constants.size(); ++i)
    text += (i ? (i + 1 == s.setup.constants.size() ? " og " : ", ") : "") + s.setup.constants[i] + " = " +
            NumberText(x[static_cast<Eigen::Index>(i)]);
  return text;
}

bool StopAsked(FitState& s) {
  // The callback may be empty, and it is not asked again once it has said yes.
  if (s.stopAllowed && !s.stopped && s.control.stopRequested && s.control.stopRequested()) s.stopped = true;
  return s.stopAllowed && s.stopped;
}

// One whole run with the constants at x; residuals gets model minus
// measurement at every data point.
Trial RunTrial(FitState& s, const Eigen::VectorXd& x, Eigen::VectorXd& residuals) {
  engine::ModelRun& run = *s.run;
  for (std::size_t i = 0; i < s.setup.constants.size(); ++i) {
    const double value = x[static_cast<Eigen::Index>(i)];
    // Tested before the conversion to the 6-byte real, whose range is far smaller than a double's.
    if (!std::isfinite(value) || std::fabs(value) > ValueLimit) {
      s.reason = "Tilpasningen gav " + s.setup.constants[i] + " en v\x91rdi uden for talomr\x86" "det.";
      return Trial::Failed;
    }
    engine::SetConstant(run, s.setup.constants[i], platform::Real6::FromDouble(value));
  }
  ++s.runs;
  // A fresh copy, with the residuals all NaN and no last points left from the trial before.
  DeviationTally tally = s.start;
  engine::Start(run);
  while (run.current.RunState() != engine::Stopped) {
    // The state is tallied before the run advances, so the one that Start leaves counts too, and
    // so does the step at the limit.
    AddStep(tally, run.current);
    // Later steps cannot change a residual, so the rest of the run is spared.
    if (AllReached(tally)) break;
    if (run.stepNumber % StopPollSteps == 0 && StopAsked(s)) return Trial::Stopped;
    if (run.stepNumber >= s.setup.stepLimit) break;
    engine::Advance(run);
  }
  const engine::RunStatus status = engine::Status(run);
  // Asked before the test for missing points, because a run stopped by an error often lacks points
  // too and the error says more.
  if (status.phase == engine::RunPhase::StoppedByError) {
    s.reason = "K\x9brslen med " + ValuesText(s, x) + " stoppede ved skridt " + std::to_string(status.step) + ": " +
               status.message;
    return Trial::Failed;
  }
  // The solver needs a number for every point; one NaN left among the residuals would spoil the
  // whole sum of squares.
  if (!AllReached(tally)) {
    s.reason = "K\x9brslen med " + ValuesText(s, x) + " sluttede ved " + s.abscissaName + " = " +
               NumberText(run.current.values[tally.abscissa].ToDouble()) + ", f\x9br datafilens sidste punkt (" +
               s.abscissaName + " = " + NumberText(s.lastAbscissa) + ").";
    return Trial::Failed;
  }
  // Series after series, in the same order in every trial, so that row k means the same point when
  // Jacobian subtracts two trials.
  Eigen::Index k = 0;
  for (const DeviationSeries& series : tally.series)
    for (const double r : series.residuals) residuals[k++] = r;
  const double squares = residuals.squaredNorm();
  // Runs made for a Jacobian count here too, so the best values need not be a point the solver
  // itself chose.
  if (squares < s.bestSquares) {
    s.bestSquares = squares;
    s.best = x;
  }
  return Trial::Done;
}

// A step in a constant that the 6-byte real keeps: the difference is taken
// over the values the run really had.
double StepFor(double value) { return 1e-6 * std::max(std::fabs(value), 1e-6); }

// Forward differences, with one whole run for each constant. On false the cause is in the state,
// as a reason or a stop.
bool Jacobian(FitState& s, const Eigen::VectorXd& x, const Eigen::VectorXd& f0, Eigen::MatrixXd& jacobian) {
  Eigen::VectorXd shifted = x;
  Eigen::VectorXd f(f0.size());
  for (Eigen::Index j = 0; j < x.size(); ++j) {
    const double base = platform::Real6::FromDouble(x[j]).ToDouble();
    const double moved = platform::Real6::FromDouble(x[j] + StepFor(x[j])).ToDouble();
    shifted[j] = moved;
    if (RunTrial(s, shifted, f) != Trial::Done) return false;
    // Divided by the distance between the two rounded values, since the step asked for may differ
    // from the one the run got.
    jacobian.col(j) = (f - f0) / (moved - base);
    // Put back so that the next column shifts its own constant alone.
    shifted[j] = x[j];
  }
  return true;
}

// What Eigen calls to get residuals and derivatives. A negative answer makes it end with
// UserAsked, for a failed trial as well as for a stop. The calls are const, but they change the
// state through the reference.
struct TrialFunctor : Eigen::DenseFunctor<double> {
  TrialFunctor(FitState& state, int inputs, int values) : DenseFunctor(inputs, values), s(state) {}

  int operator()(const InputType& x, ValueType& f) const {
    if (StopAsked(s)) return -1;
    return RunTrial(s, x, f) == Trial::Done ? 0 : -1;
  }
  int df(const InputType& x, JacobianType& jacobian) const {
    if (StopAsked(s)) return -1;
    // The solver passes no residuals along with x, so they are run again here as the base of the
    // differences.
    ValueType f0(values());
    if (RunTrial(s, x, f0) != Trial::Done || !Jacobian(s, x, f0, jacobian)) return -1;
    // The number of runs behind this Jacobian, one for f0 and one for each constant. Eigen adds a
    // positive answer to its count of evaluations, so these runs count against setMaxfev.
    return static_cast<int>(x.size()) + 1;
  }

  FitState& s;
};

// s² (JᵀJ)⁻¹ at the best values: each constant's standard error.
std::vector<double> StandardErrors(FitState& s, const Eigen::VectorXd& x, int points) {
  const auto n = static_cast<Eigen::Index>(x.size());
  std::vector<double> errors(static_cast<std::size_t>(n), NoValue);
  Eigen::VectorXd f0(points);
  Eigen::MatrixXd jacobian(points, n);
  // With no more points than constants, the division below would have nothing left to divide by.
  // Here as on a failed run, the errors stay NaN.
  if (points <= n || RunTrial(s, x, f0) != Trial::Done || !Jacobian(s, x, f0, jacobian)) return errors;
  // Each fitted constant uses up one point: 41 points and 2 constants divide by 39.
  const double variance = f0.squaredNorm() / static_cast<double>(points - n);
  const Eigen::MatrixXd normal = jacobian.transpose() * jacobian;
  const Eigen::FullPivLU<Eigen::MatrixXd> lu(normal);
  // Not invertible when the data cannot tell the constants apart, for instance when one of them
  // has no effect on the curves.
  if (!lu.isInvertible()) return errors;
  const Eigen::MatrixXd covariance = variance * lu.inverse();
  for (Eigen::Index j = 0; j < n; ++j)
    if (covariance(j, j) >= 0) errors[static_cast<std::size_t>(j)] = std::sqrt(covariance(j, j));
  return errors;
}

double Rms(double squares, int points) { return points ? std::sqrt(squares / points) : 0.0; }

// The place of a constant's number on a line of VÆRDIER: NAME := number,
// or := -number, the statement's first words.
struct NumberPlace {
  // Counted from the start of the text given to ConstantNumber, not of the whole text. A minus
  // sign is included.
  std::size_t start = 0;
  std::size_t length = 0;
};

bool IsNameChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c >= 128;
}

// Finds the number that a statement at the start of the line gives to the name, or nothing when
// the line says something else.
std::optional<NumberPlace> ConstantNumber(std::string_view line, std::string_view name) {
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string_view::npos || line.size() - at < name.size()) return std::nullopt;
  if (platform::UpCaseDanish(line.substr(at, name.size())) != platform::UpCaseDanish(name)) return std::nullopt;
  at += name.size();
  // Keeps K from being found in "K2 := 5".
  if (at < line.size() && IsNameChar(static_cast<unsigned char>(line[at]))) return std::nullopt;
  at = line.find_first_not_of(" \t", at);
  if (at == std::string_view::npos || line.substr(at, 2) != ":=") return std::nullopt;
  at = line.find_first_not_of(" \t", at + 2);
  if (at == std::string_view::npos) return std::nullopt;
  // Set before the sign is passed, so that a replacement covers the old minus and brings its own.
  const std::size_t start = at;
  if (line[at] == '-') at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t end = at;
  const auto digit = [&](std::size_t i) { return i < line.size() && line[i] >= '0' && line[i] <= '9'; };
  while (digit(end) || (end < line.size() && line[end] == '.')) ++end;
  if (end == at) return std::nullopt;
  if (end < line.size() && (line[end] == 'E' || line[end] == 'e')) {
    std::size_t exponent = end + 1;
    if (exponent < line.size() && (line[exponent] == '+' || line[exponent] == '-')) ++exponent;
    // An E without digits after it is not part of the number, and the test of what follows then
    // turns the statement down.
    if (digit(exponent)) {
      end = exponent;
      while (digit(end)) ++end;
    }
  }
  // The number is the statement's whole value: what follows ends it.
  const std::size_t after = line.find_first_not_of(" \t", end);
  // "K := 2 * A" is therefore left alone: replacing the 2 would not set K to the new value.
  if (after != std::string_view::npos && line[after] != '/' && line[after] != '[' && line[after] != ';' &&
      line[after] != '\x1a')
    return std::nullopt;
  return NumberPlace{start, end - start};
}

std::string Rounded(double value, int decimals) {
  char text[64];
  // Very large values, and those needing more than 12 decimals, are written with an exponent,
  // which also keeps the text well within the buffer.
  if (std::fabs(value) >= 1e12 || decimals > 12) std::snprintf(text, sizeof text, "%.6E", value);
  else std::snprintf(text, sizeof text, "%.*f", std::max(decimals, 0), value);
  return text;
}

// The decimals that keep two significant digits of the error.
int DecimalsFor(double value, double standardError) {
  if (std::isfinite(standardError) && standardError > 0)
    return 1 - static_cast<int>(std::floor(std::log10(standardError)));
  if (value == 0) return 0;
  return 5 - static_cast<int>(std::floor(std::log10(std::fabs(value))));
}

}  // namespace

// Checks everything that can be known beforehand, searches, and then takes the standard errors.
// The starting values are those the compiled model holds once the presets are set.
FitResult FitConstants(const FitSetup& setup, const DataFile& data, const FitControl& control) {
  FitResult result;
  const auto fail = [&](std::string reason) {
    result.outcome = FitOutcome::Failed;
    result.reason = std::move(reason);
    return result;
  };
  if (setup.constants.empty() || setup.constants.size() > MaxFittedConstants)
    return fail("V\x91lg 1 til " + std::to_string(MaxFittedConstants) + " konstanter.");
  FitState s(setup, control);
  engine::ModelRun& run = *s.run;
  run.model.options = setup.options;
  // A fit's many runs write no table files: the user's stay as they are.
  run.model.options.tableOutput = false;
  if (!engine::CompileModel(run, setup.valuesText, setup.modelText).usable)
    return fail("Modellen har fejl og kan ikke k\x9bres.");
  engine::OverrideMethod(run, setup.method);
  // Set once, before the starting values are read; the trials set the fitted constants alone.
  for (const PresetConstant& preset : setup.presets)
    if (!engine::SetConstant(run, preset.name, platform::Real6::FromDouble(preset.value)))
      return fail(preset.name + " er ikke en konstant i V\x92RDIER.");
  const auto n = static_cast<Eigen::Index>(setup.constants.size());
  Eigen::VectorXd x(n);
  for (Eigen::Index j = 0; j < n; ++j) {
    const std::string& name = setup.constants[static_cast<std::size_t>(j)];
    // Compared after the folding of case, so K and k are the same constant. Picked twice, it would
    // give the solver two unknowns for one quantity.
    for (Eigen::Index i = 0; i < j; ++i)
      if (platform::UpCaseDanish(setup.constants[static_cast<std::size_t>(i)]) == platform::UpCaseDanish(name))
        return fail(name + " er valgt to gange.");
    const std::optional<platform::Real6> value = engine::ReadConstant(run, name);
    if (!value) return fail(name + " er ikke en konstant i V\x92RDIER.");
    x[j] = value->ToDouble();
    // Both numbers begin as the value read, so a stop before the first whole trial still answers
    // with the constants as they were.
    result.constants.push_back({run.model.names.names[engine::FindVariable(run, name)], x[j], x[j], NoValue});
  }
  s.start = StartDeviation(data, run);
  if (s.start.abscissa == 0) return fail("Datafilens abscisse er ingen variabel i modellen.");
  if (s.start.series.empty()) return fail("Ingen af datafilens kolonner svarer til en variabel i modellen.");
  result.points = PointCount(s.start);
  // At least one point more than there are constants, as StandardErrors needs too.
  if (result.points <= n)
    return fail("For f\x86 m\x86lepunkter til " + std::to_string(n) + (n == 1 ? " konstant." : " konstanter."));
  s.abscissaName = run.model.names.names[s.start.abscissa];
  s.lastAbscissa = -std::numeric_limits<double>::infinity();
  // The last abscissa is each series' largest, because StartDeviation sorts them, and it exists
  // because series without points are left out.
  for (const DeviationSeries& series : s.start.series) s.lastAbscissa = std::max(s.lastAbscissa, series.abscissae.back());

  TrialFunctor functor(s, static_cast<int>(n), result.points);
  Eigen::LevenbergMarquardt<TrialFunctor> lm(functor);
  // With 2 constants this allows 300 evaluations, and each Jacobian takes 3 of them.
  lm.setMaxfev(100 * (n + 1));
  Eigen::VectorXd point = x;
  Eigen::LevenbergMarquardtSpace::Status status = lm.minimizeInit(point);
  if (status == Eigen::LevenbergMarquardtSpace::UserAsked) {
    // The solver gives the same status for both cases: without a stop request, a trial has failed
    // and left its reason.
    if (!s.stopped) return fail(s.reason);
    result.outcome = FitOutcome::Stopped;
    return result;
  }
  // Only the trial at the starting values has been made so far, so the best sum is theirs.
  result.rmsBefore = Rms(s.bestSquares, result.points);
  do {
    status = lm.minimizeOneStep(point);
    if (status == Eigen::LevenbergMarquardtSpace::UserAsked) break;
    ++result.iterations;
    // Shows the best fit so far, which does not rise from one call to the next.
    if (control.progress) control.progress(result.iterations, Rms(s.bestSquares, result.points));
  } while (status == Eigen::LevenbergMarquardtSpace::Running);

  switch (status) {
    case Eigen::LevenbergMarquardtSpace::UserAsked:
      if (!s.stopped) return fail(s.reason);
      // A stop during the search keeps the best values found, and they are given errors below like
      // any others.
      result.outcome = FitOutcome::Stopped;
      break;
    case Eigen::LevenbergMarquardtSpace::TooManyFunctionEvaluation:
      result.outcome = FitOutcome::NotConverged;
      result.reason = "Tilpasningen konvergerede ikke efter " + std::to_string(s.runs) + " k\x9brsler.";
      break;
    case Eigen::LevenbergMarquardtSpace::ImproperInputParameters:
      return fail("Tilpasningen kan ikke begynde.");
    default:
      // The tolerances reached, or met as closely as the numbers allow.
      result.outcome = FitOutcome::Converged;
      break;
  }
  // The errors are taken whatever ended the search.
  s.stopAllowed = false;
  const std::vector<double> errors = StandardErrors(s, s.best, result.points);
  for (Eigen::Index j = 0; j < n; ++j) {
    FittedConstant& c = result.constants[static_cast<std::size_t>(j)];
    c.value = s.best[j];
    c.standardError = errors[static_cast<std::size_t>(j)];
  }
  result.rmsAfter = Rms(s.bestSquares, result.points);
  // Read last, so that the runs made for the standard errors are counted as well.
  result.runs = s.runs;
  return result;
}

std::string FormatFitted(double value, double standardError) {
  return Rounded(value, DecimalsFor(value, standardError));
}

std::string FormatStandardError(double value, double standardError) {
  // A constant whose error could not be found shows a question mark in its place.
  if (!std::isfinite(standardError)) return "?";
  return Rounded(standardError, DecimalsFor(value, standardError));
}

// Value and error get the same decimals, as both go through DecimalsFor with the same arguments:
// 9.8134 with the error 0.0123 reads "9.813 ± 0.012".
std::string FittedLine(const FittedConstant& constant) {
  return constant.name + " = " + FormatFitted(constant.value, constant.standardError) + " \xf1 " +
         FormatStandardError(constant.value, constant.standardError);
}

// Goes through the whole text anew for each constant, because a replacement of another length
// moves all that follows. Where a constant is set more than once, the last statement is the one
// changed; a name that is not found changes nothing.
std::string RewriteConstants(std::string_view valuesText, std::span<const NewConstant> constants) {
  std::string text(valuesText);
  for (const NewConstant& constant : constants) {
    std::optional<std::size_t> lastAt;
    NumberPlace last;
    for (std::size_t lineStart = 0; lineStart < text.size();) {
      std::size_t lineEnd = text.find_first_of("\r\n\x1a", lineStart);
      if (lineEnd == std::string::npos) lineEnd = text.size();
      // A statement starts the line or follows a semicolon before the
      // line's comment.
      const std::string_view line = std::string_view(text).substr(lineStart, lineEnd - lineStart);
      // What follows // is passed over, so a semicolon in a comment starts no statement.
      const std::size_t comment = std::min(line.find("//"), line.size());
      for (std::size_t at = 0; at < comment; ++at) {
        if (at > 0 && line[at - 1] != ';') continue;
        if (const auto place = ConstantNumber(line.substr(at), constant.name)) {
          // The statement's place in the whole text; the number's own place is counted from here.
          lastAt = lineStart + at;
          last = *place;
        }
      }
      // Text after the DOS end mark is neither searched nor changed.
      if (lineEnd < text.size() && text[lineEnd] == '\x1a') break;
      lineStart = lineEnd + 1;
    }
    // Replaced only after the search, since the line being looked at is a view into this same
    // text.
    if (lastAt) text.replace(*lastAt + last.start, last.length, constant.text);
  }
  return text;
}

}  // namespace vimra::analysis
