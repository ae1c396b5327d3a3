/*
 * Checks two reckonings built on model runs: how far a run lies from measured points, as an RMS
 * per variable, and the fitting of a model's constants to such points. The deviation tests compile
 * a small model, feed its steps to a tally and compare with values worked out by hand. The fitting
 * tests make their measurements from the exact solution of a damped spring, so the right constants
 * are known, and let the fit start elsewhere. Data columns are built already matched to variables,
 * so no data file is read. The last tests hold the rounding of fitted numbers and their writing
 * back into the text.
 */
#include "analysis/fitting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "analysis/deviation.h"
#include "engine/model_run.h"

namespace {

using namespace vimra;
using namespace vimra::analysis;

// Turns LF into CR LF and closes the text with 0x1A: "A\nB" becomes "A\r\nB\r\n\x1a". Pass LF
// only, since a CR already there would be doubled.
std::string AsText(std::string_view lines) {
  std::string text;
  for (const char c : lines) {
    if (c == '\n') text += "\r\n";
    else text += c;
  }
  return text + "\r\n\x1a";
}

// Columns already matched: the abscissa first.
DataFile Matched(const std::vector<std::string>& names, const std::vector<std::vector<double>>& columns) {
  DataFile data;
  data.hasHeader = true;
  for (std::size_t i = 0; i < names.size(); ++i) data.columns.push_back({names[i], {}, columns[i], names[i]});
  // The row count is taken from the first column, so there must be at least one column and the
  // others must be as long.
  data.lines.resize(columns[0].size());
  return data;
}

engine::ModelRun& Compiled(engine::ModelRun& run, std::string_view values, std::string_view model) {
  // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which does not compile in
  // a function that returns one.
  EXPECT_TRUE(engine::CompileModel(run, AsText(values), AsText(model)).usable);
  return run;
}

std::vector<Deviation> DeviationsOfRun(engine::ModelRun& run, const DataFile& data, std::int32_t steps) {
  DeviationTally tally = StartDeviation(data, run);
  engine::RunToEnd(run, steps, [&](const engine::StepState& state, std::int32_t) { AddStep(tally, state); });
  return Deviations(tally);
}

// The model taken linearly between its steps: a straight line is met
// exactly between them, and the points beyond the run's end are not
// counted.
TEST(Deviation, TheModelIsInterpolatedAtEachAbscissaTheRunReached) {
  engine::ModelRun run;
  Compiled(run, "T := 0\nDT := 0.1\nY := 0\nZ := 0", "Y := 3 * T\nZ := T * T\nT := T + DT");
  // Y of a step is 3 T of the step before: Y is 3 (T - 0.1), and its first
  // value is 0 at T = 0.
  const DataFile data = Matched({"T", "Y", "Z"}, {{0.0, 0.55, 1.0, 1.95, 7.0},
                                                  {0.0 + 0.02, 3 * 0.45 - 0.01, 3 * 0.9, 3 * 1.85 + 0.03, 99.0},
                                                  {0.0, NAN, 0.81, NAN, 1.0}});
  const std::vector<Deviation> deviations = DeviationsOfRun(run, data, 21);  // T up to 2.0
  ASSERT_EQ(deviations.size(), 2u);
  EXPECT_EQ(deviations[0].variable, "Y");
  // The point at 7.0 lies past the last T of 2.0, which leaves four of five. At 0.55 the model is
  // halfway between 1.2 and 1.5, so 1.35, and the measured 1.34 is 0.01 off.
  EXPECT_EQ(deviations[0].points, 4);
  // The divisor is the number of points, the exact third one included: sqrt(0.0014 / 4) is about
  // 0.0187.
  EXPECT_NEAR(deviations[0].rms, std::sqrt((0.02 * 0.02 + 0.01 * 0.01 + 0.03 * 0.03) / 4), 1e-9);
  // Z of a step is (T - 0.1)^2 at the steps; at 1.0 the data point is a
  // step's own value.
  EXPECT_EQ(deviations[1].points, 2);
  // The NAN cells are left out of Z alone. They sit at 0.55 and 1.95, between steps, where a
  // straight line would miss the parabola.
  EXPECT_NEAR(deviations[1].rms, 0.0, 1e-9);
}

// A curve break starts the curve anew: no segment joins one pass to the
// next, so the point between the passes is reached by neither.
TEST(Deviation, EachPassOfTheSweepStandsAlone) {
  engine::ModelRun run;
  Compiled(run, "FOR I := 1 TO 2 DO\nT := 2 * (I - 1)\nDT := 0.1\nY := 10 * I",
           "T := T + DT\nIF T > 2 * I - 1.45 THEN STOP");
  // Pass 1 starts at T = 0 and stops once T is past 0.55, pass 2 starts at T = 2. A line joining
  // them would pass 1.0 well below the measured 15, giving a third point and an RMS above 0.
  const DataFile data = Matched({"T", "Y"}, {{0.3, 1.0, 2.2}, {10.0, 15.0, 20.0}});
  const std::vector<Deviation> deviations = DeviationsOfRun(run, data, 100);
  ASSERT_EQ(deviations.size(), 1u);
  EXPECT_EQ(deviations[0].points, 2);
  EXPECT_NEAR(deviations[0].rms, 0.0, 1e-12);
}

TEST(Deviation, TheStripAndTheNumbersAreWordedAsTheUserReadsThem) {
  // Three significant digits, but no digit before the decimal mark is lost: 1234.6 gives 1235.
  // Very small and very large values take the exponent form, with the same decimal mark.
  const struct {
    double value;
    char decimal;
    const char* text;
  } cases[] = {
      {0.00123, ',', "0,00123"}, {0.0012345, '.', "0.00123"}, {12.345, ',', "12,3"}, {1234.6, '.', "1235"},
      {0.0, ',', "0"},           {1.234e-7, ',', "1,23E-07"}, {3.5e8, '.', "3.50E+08"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDeviation(c.value, c.decimal), c.text) << c.value;
  const std::vector<Deviation> one = {{"X", 0.00123, 41}};
  EXPECT_EQ(DeviationStripText(one, ','), "Afvigelse (RMS)  X: 0,00123  (41 punkter)");
  const std::vector<Deviation> two = {{"X", 0.5, 1}, {"V", 0.25, 2}};
  EXPECT_EQ(DeviationStripText(two, '.'), "Afvigelse (RMS)  X: 0.500  (1 punkt)  V: 0.250  (2 punkter)");
  EXPECT_EQ(DeviationStripText({}, ','), "");
}

// --- fitting ------------------------------------------------------------------

constexpr const char* SpringValues = "M := 0.5\nK := 20\nB := 0.4\nX := 0.1\nV := 0\nT := 0\nDT := 0.01";
// M = 0.5 and X = 0.1 must agree with m and x0 in MeasuredSpring, or the fit would bend K and B to
// make up for the difference. K = 20 and B = 0.4 differ from the measured spring on purpose.
constexpr const char* SpringModel = "X, V := RK4(V, -(K * X + B * V) / M, T)\nT := T + DT";

// The damped spring solved exactly, measured every 0.025 s for 5 s with
// normal noise of 2 mm from a fixed seed.
DataFile MeasuredSpring(double k, double b, double noise, std::uint32_t seed) {
  const double m = 0.5, x0 = 0.1;
  const double gamma = b / (2 * m);
  // Holds only for a spring that swings, k / m > gamma^2; otherwise the root is NAN. For 24.5 and
  // 0.55 it is sqrt(49 - 0.3025), about 6.98.
  const double omega = std::sqrt(k / m - gamma * gamma);
  std::mt19937 random(seed);
  // The added 0.5 keeps the result strictly between 0 and 1, so the logarithm below never gets 0.
  const auto uniform = [&] { return (static_cast<double>(random()) + 0.5) / 4294967296.0; };
  std::vector<double> t, x;
  for (int i = 0; i <= 200; ++i) {
    const double time = 0.025 * i;
    // Box-Muller, so that the numbers are the same with every library.
    const double normal = std::sqrt(-2 * std::log(uniform())) * std::cos(2 * M_PI * uniform());
    t.push_back(time);
    // The sine term makes the speed 0 at time 0, as V := 0 does in the model.
    x.push_back(x0 * std::exp(-gamma * time) * (std::cos(omega * time) + gamma / omega * std::sin(omega * time)) +
                noise * normal);
  }
  return Matched({"T", "X"}, {t, x});
}

FitSetup SpringSetup(std::vector<std::string> constants) {
  FitSetup setup;
  setup.valuesText = AsText(SpringValues);
  setup.modelText = AsText(SpringModel);
  setup.constants = std::move(constants);
  return setup;
}

TEST(Fitting, SyntheticMeasurementsGiveBackTheirConstantsWithinTheirErrors) {
  for (const std::uint32_t seed : {1u, 2u, 3u}) {
    const DataFile data = MeasuredSpring(24.5, 0.55, 0.002, seed);
    std::vector<int> iterations;
    FitControl control;
    // Called during the fit and writes to a local by reference, so the vector must outlive the
    // call.
    control.progress = [&](int iteration, double) { iterations.push_back(iteration); };
    const FitResult fit = FitConstants(SpringSetup({"K", "B"}), data, control);
    ASSERT_EQ(fit.outcome, FitOutcome::Converged) << fit.reason;
    ASSERT_EQ(fit.constants.size(), 2u);
    EXPECT_EQ(fit.constants[0].name, "K");
    EXPECT_EQ(fit.constants[0].start, 20);
    for (const auto& [c, truth] : {std::pair{fit.constants[0], 24.5}, std::pair{fit.constants[1], 0.55}}) {
      EXPECT_GT(c.standardError, 0) << c.name;
      // A bound on the error itself, 1.225 for K; without it a fit reporting huge errors would
      // pass the next check.
      EXPECT_LT(c.standardError, 0.05 * truth) << c.name;
      // Two errors: one seed in three may lie beyond one.
      EXPECT_LT(std::fabs(c.value - truth), 2 * c.standardError) << c.name << " seed " << seed;
    }
    EXPECT_EQ(fit.points, 201);
    EXPECT_GT(fit.rmsBefore, 0.02);
    // What remains after a good fit is the noise itself, 2 mm; the start was more than ten times
    // as far off.
    EXPECT_NEAR(fit.rmsAfter, 0.002, 0.0004);
    EXPECT_FALSE(iterations.empty());
    EXPECT_EQ(iterations.back(), fit.iterations);
  }
}

TEST(Fitting, AStopRequestKeepsTheBestValuesSoFar) {
  const DataFile data = MeasuredSpring(24.5, 0.55, 0.002, 1);
  bool asked = false;
  FitControl control;
  // The first progress report raises the flag, so the stop is seen after exactly one iteration. A
  // stopped fit still gives its constants, unlike a failed one.
  control.progress = [&](int, double) { asked = true; };
  control.stopRequested = [&] { return asked; };
  const FitResult fit = FitConstants(SpringSetup({"K", "B"}), data, control);
  EXPECT_EQ(fit.outcome, FitOutcome::Stopped);
  EXPECT_EQ(fit.iterations, 1);
  ASSERT_EQ(fit.constants.size(), 2u);
  EXPECT_NE(fit.constants[0].value, 20);
  EXPECT_LT(fit.rmsAfter, fit.rmsBefore);
}

// Presets set constants before the fit: a fitted one starts there.
TEST(Fitting, PresetsGiveTheStartingValues) {
  const DataFile data = MeasuredSpring(24.5, 0.55, 0.0, 1);
  FitSetup setup = SpringSetup({"K"});
  // B is preset but not fitted, so it stays at 0.55. With B right and no noise, K alone can reach
  // 24.5 closely.
  setup.presets = {{"K", 23}, {"B", 0.55}};
  const FitResult fit = FitConstants(setup, data);
  ASSERT_EQ(fit.outcome, FitOutcome::Converged) << fit.reason;
  EXPECT_EQ(fit.constants[0].start, 23);
  EXPECT_NEAR(fit.constants[0].value, 24.5, 1e-3);
}

// Every failure is said, in Danish, and gives no values.
TEST(Fitting, ARunThatFailsOrEndsShortFailsTheFit) {
  const DataFile data = MeasuredSpring(24.5, 0.55, 0.002, 1);
  // The reasons are bytes of code page 865. A hex escape swallows every hex digit after it, so the
  // letter following one must not be a digit or a to f.
  const struct {
    const char* values;
    const char* model;
    std::vector<std::string> constants;
    const char* reason;
  } cases[] = {
      {"K := 1\nT := 0\nDT := 0.01\nX := 0", "X := LN(K - T)\nT := T + DT", {"K"},
       "K\x9brslen med K = 1 stoppede ved skridt 101: "},
      {"K := 1\nT := 0 [.. 2]\nDT := 0.01\nX := 0", "X := K * T\nT := T + DT", {"K"},
       "K\x9brslen med K = 1 sluttede ved T = 2"},
      {SpringValues, SpringModel, {"Q"}, "Q er ikke en konstant i V\x92RDIER."},
      {SpringValues, SpringModel, {"K", "k"}, "k er valgt to gange."},
      {SpringValues, SpringModel, {}, "V\x91lg 1 til 3 konstanter."},
      {SpringValues, SpringModel, {"K", "B", "M", "DT"}, "V\x91lg 1 til 3 konstanter."},
      {SpringValues, "X := ", {"K"}, "Modellen har fejl og kan ikke k\x9bres."},
  };
  for (const auto& c : cases) {
    FitSetup setup;
    setup.valuesText = AsText(c.values);
    setup.modelText = AsText(c.model);
    setup.constants = c.constants;
    const FitResult fit = FitConstants(setup, data);
    EXPECT_EQ(fit.outcome, FitOutcome::Failed) << c.reason;
    // Only the beginning is compared, since a run that stopped has the fault's own message after
    // the colon.
    EXPECT_EQ(fit.reason.substr(0, std::string_view(c.reason).size()), c.reason) << fit.reason;
  }
  DataFile unmatched = data;
  // The spring model has no Y, so only the abscissa is left matched and there is nothing to fit
  // against.
  unmatched.columns[1].variable = "Y";
  EXPECT_EQ(FitConstants(SpringSetup({"K"}), unmatched).reason,
            "Ingen af datafilens kolonner svarer til en variabel i modellen.");
  // Two points for two constants would leave nothing over to reckon the errors from.
  const DataFile one = Matched({"T", "X"}, {{0.0, 1.0}, {0.1, 0.0}});
  EXPECT_EQ(FitConstants(SpringSetup({"K", "B"}), one).reason, "For f\x86 m\x86lepunkter til 2 konstanter.");
}

// The trials write none of the model's table files.
TEST(Fitting, TheTrialsLeaveTheTableFilesAlone) {
  // A file left by an earlier run would fail the check below although this fit wrote nothing.
  std::filesystem::remove("FITOUT.DEF");
  const DataFile data = MeasuredSpring(24.5, 0.55, 0.002, 1);
  FitSetup setup = SpringSetup({"K"});
  setup.modelText = AsText(std::string(SpringModel) + "\nWRITE 'FITOUT' : X");
  // Converging shows that the model with its WRITE line did compile and run, so the absent files
  // mean something.
  EXPECT_EQ(FitConstants(setup, data).outcome, FitOutcome::Converged);
  EXPECT_FALSE(std::filesystem::exists("FITOUT.DEF"));
  EXPECT_FALSE(std::filesystem::exists("FITOUT.TAB"));
}

TEST(Fitting, ValuesAreRoundedToTheirErrors) {
  // The error is cut to two significant digits and the value to the same decimal place: 0.1234
  // gives 0.12, so 24.48731 becomes 24.49. An unknown error, NAN, is shown as ? and the value then
  // keeps its own digits.
  const struct {
    double value, error;
    const char* value_text;
    const char* error_text;
  } cases[] = {
      {24.48731, 0.1234, "24.49", "0.12"}, {0.5512, 0.0123, "0.551", "0.012"}, {1234.6, 56.0, "1235", "56"},
      {-3.14159, NAN, "-3.14159", "?"},    {0.0, 0.0, "0", "0"},             {1e-12, 0.016, "0.000", "0.016"},
      {2.5e-9, NAN, "2.500000E-09", "?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatFitted(c.value, c.error), c.value_text);
    EXPECT_EQ(FormatStandardError(c.value, c.error), c.error_text);
  }
  EXPECT_EQ(FittedLine({"K", 20, 24.48731, 0.1234}), "K = 24.49 \xf1 0.12");
}

TEST(Fitting, TheConstantsLinesAreRewrittenAndNothingElse) {
  // Names match whole and in either case, so KK is left alone. Of two assignments to K the last is
  // rewritten, a sign belongs to the number, an expression such as 2 * M is kept, and so is what
  // follows 0x1A. Spacing, ranges, comments and line ends stay as they were.
  const struct {
    const char* before;
    const char* after;
  } cases[] = {
      {"M := 0.5     // massen\r\nK := 20      // N/m\r\n\x1a", "M := 0.5     // massen\r\nK := 24.49      // N/m\r\n\x1a"},
      {"  k:=-20;B := 1\r\n", "  k:=24.49;B := 0.551\r\n"},
      {"K := 1\r\nKK := 2\r\nK := 3 [0 ..]  // den sidste\r\n", "K := 1\r\nKK := 2\r\nK := 24.49 [0 ..]  // den sidste\r\n"},
      {"K := 2.5E-3\r\n", "K := 24.49\r\n"},
      {"K := 2 * M\r\nKX := 1\r\n", "K := 2 * M\r\nKX := 1\r\n"},
      {"K := 20\r\n\x1aK := 5", "K := 24.49\r\n\x1aK := 5"},
      {"B := 1\rK := 2\n", "B := 0.551\rK := 24.49\n"},
  };
  const std::vector<NewConstant> constants = {{"K", "24.49"}, {"B", "0.551"}};
  for (const auto& c : cases) EXPECT_EQ(RewriteConstants(c.before, constants), c.after) << c.before;
}

}  // namespace
