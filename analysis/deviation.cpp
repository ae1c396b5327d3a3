/*
 * Measures, while a model runs, how far its curves lie from the measured points. StartDeviation
 * sorts each matched column's points by abscissa, AddStep draws a line from a series' last point
 * to the new one and fills in the residuals it passes, and Deviations turns these into root mean
 * squares for the text functions. The steps must come in the order the run makes them, as each
 * series remembers only its last point.
 */
#include "analysis/deviation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>

#include "engine/model_run.h"

namespace vimra::analysis {

namespace {

constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();

void Reach(DeviationSeries& s, std::size_t point, double model) {
  // A residual that is no longer NaN stays, so that the first crossing counts and reached does not
  // count a point twice.
  if (!std::isnan(s.residuals[point])) return;
  s.residuals[point] = model - s.measured[point];
  ++s.reached;
}

// The points from lo to hi, both included, not reached before: a run whose
// abscissa turns back meets its points at their first crossing.
void ReachBetween(DeviationSeries& s, double x0, double y0, double x1, double y1) {
  const double lo = std::min(x0, x1);
  const double hi = std::max(x0, x1);
  // The search relies on the abscissae being sorted, as StartDeviation leaves them.
  const auto first = std::lower_bound(s.abscissae.begin(), s.abscissae.end(), lo);
  for (auto it = first; it != s.abscissae.end() && *it <= hi; ++it) {
    const auto point = static_cast<std::size_t>(it - s.abscissae.begin());
    // From (1, 10) to (3, 20), a point at 2 gets 10 + 10 * 0.5 = 15. With both ends at one
    // abscissa the division has no meaning, and the newer value is taken.
    const double model = x1 == x0 ? y1 : y0 + (y1 - y0) * ((*it - x0) / (x1 - x0));
    Reach(s, point, model);
  }
}

}  // namespace

DeviationTally StartDeviation(const DataFile& data, const engine::ModelRun& run) {
  DeviationTally tally;
  if (data.columns.empty()) return tally;
  const DataColumn& abscissaColumn = data.columns[data.abscissaColumn];
  tally.abscissa = abscissaColumn.variable.empty() ? 0 : engine::FindVariable(run, abscissaColumn.variable);
  // Variable number 0 means not found. The tally then has no series, and AddStep passes over it.
  if (tally.abscissa == 0) return tally;
  for (std::size_t c = 0; c < data.columns.size(); ++c) {
    const DataColumn& column = data.columns[c];
    if (c == data.abscissaColumn || column.variable.empty()) continue;
    const std::uint8_t number = engine::FindVariable(run, column.variable);
    if (number == 0) continue;
    std::vector<std::pair<double, double>> points;
    // Rows with one of the two values missing are left out, so sorting never meets a NaN, which
    // has no place in an order.
    for (std::size_t row = 0; row < column.values.size() && row < abscissaColumn.values.size(); ++row)
      if (!std::isnan(column.values[row]) && !std::isnan(abscissaColumn.values[row]))
        points.emplace_back(abscissaColumn.values[row], column.values[row]);
    if (points.empty()) continue;
    // Stable, so that two rows at one abscissa keep the file's order.
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    DeviationSeries s;
    s.variable = column.variable;
    s.number = number;
    for (const auto& [x, y] : points) {
      s.abscissae.push_back(x);
      s.measured.push_back(y);
    }
    s.residuals.assign(points.size(), NoValue);
    tally.series.push_back(std::move(s));
  }
  return tally;
}

void AddStep(DeviationTally& tally, const engine::StepState& state) {
  if (tally.abscissa == 0) return;
  const std::uint8_t runState = state.RunState();
  if (runState == engine::Stopped) return;
  const bool xPresent = state.present[tally.abscissa] != 0;
  const double x = state.values[tally.abscissa].ToDouble();
  for (DeviationSeries& s : tally.series) {
    // Without this, a line would be drawn from the end of one pass to the start of the next and
    // reach points the run did not pass.
    if (runState == engine::CurveBreak) s.hasLast = false;
    // A missing value breaks the line in the same way; the series starts again at its next value.
    if (!xPresent || !state.present[s.number]) {
      s.hasLast = false;
      continue;
    }
    const double y = state.values[s.number].ToDouble();
    if (s.hasLast) ReachBetween(s, s.lastX, s.lastY, x, y);
    else ReachBetween(s, x, y, x, y);
    s.hasLast = true;
    s.lastX = x;
    s.lastY = y;
  }
}

bool AllReached(const DeviationTally& tally) {
  // A tally without series counts as all reached.
  return std::all_of(tally.series.begin(), tally.series.end(),
                     [](const DeviationSeries& s) { return s.reached == static_cast<int>(s.residuals.size()); });
}

int PointCount(const DeviationTally& tally) {
  return std::accumulate(tally.series.begin(), tally.series.end(), 0,
                         [](int sum, const DeviationSeries& s) { return sum + static_cast<int>(s.residuals.size()); });
}

std::vector<Deviation> Deviations(const DeviationTally& tally) {
  std::vector<Deviation> deviations;
  for (const DeviationSeries& s : tally.series) {
    double sum = 0;
    for (const double r : s.residuals)
      if (!std::isnan(r)) sum += r * r;
    // The mean is over the points reached, not all points: residuals 3, 4 and NaN give the root of
    // 25 / 2, about 3.54. With none reached it is 0 over 0 points.
    deviations.push_back({s.variable, s.reached ? std::sqrt(sum / s.reached) : 0.0, s.reached});
  }
  return deviations;
}

std::string FormatDeviation(double value, char decimal) {
  char text[32];
  // Zero and values that are not finite have no usable logarithm.
  if (value == 0 || !std::isfinite(value)) {
    std::snprintf(text, sizeof text, "%g", value);
  } else {
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    // The decimals follow from the magnitude: 12.34 has magnitude 1 and gets 1 decimal, 0.00123
    // has -3 and gets 5. From 100 up there are none.
    if (magnitude >= -5 && magnitude < 6) std::snprintf(text, sizeof text, "%.*f", std::max(0, 2 - magnitude), value);
    else std::snprintf(text, sizeof text, "%.2E", value);
  }
  std::string formatted = text;
  std::replace(formatted.begin(), formatted.end(), '.', decimal);
  return formatted;
}

std::string PointsText(int points) { return std::to_string(points) + (points == 1 ? " punkt" : " punkter"); }

std::string DeviationStripText(std::span<const Deviation> deviations, char decimal) {
  if (deviations.empty()) return {};
  std::string text = "Afvigelse (RMS)";
  for (const Deviation& d : deviations)
    text += "  " + d.variable + ": " + FormatDeviation(d.rms, decimal) + "  (" + PointsText(d.points) + ")";
  return text;
}

}  // namespace vimra::analysis
