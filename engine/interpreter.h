// The statement interpreter: runs a node chain on the operand stack with one
// of two evaluators, the checking one (tests every risky operation against
// ValueLimit) or the plain one (computes directly, relies on the fault trap).
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/faults.h"
#include "engine/run_state.h"
#include "lang/nodes.h"
#include "platform/real6.h"

namespace vimra::engine {

// The largest magnitude a result may reach, and the open end of a range.
inline constexpr platform::Real6 ValueLimit = platform::Real6::Exact(0x1.ff933c78cep125);  // 8.5E37
inline constexpr double LnValueLimit = 87.33630237;  // ln(8.5E37)

// Function calls and event calls nest runs; a function that calls itself
// without end must not take the machine stack with it.
inline constexpr int MaxRunDepth = 200;

// A failing operation stores its run-time code in the run's error word (set
// by the step driver before it runs anything); the run then stops after the
// node and the word holds code x 256.
inline void ReportRunTimeError(ModelRun& run, std::uint8_t code) { *run.errorWord = code; }

// The whole number nearest to x, halves away from zero.
platform::Real6 NearestWhole(platform::Real6 x);
// A table index: 1 below 1, size above size, else the nearest whole number.
int ClampIndex(platform::Real6 x, int size);

// Runs the chain from first while the run state is Running. frameBase is the
// stack depth at which the function body or event list was entered.
void RunList(ModelRun& run, lang::StatementNode* first, int frameBase);
// The same up to the node end: whether the run got there, still running.
bool RunListUntil(ModelRun& run, lang::StatementNode* first, const lang::StatementNode* end, int frameBase);

// One operator node: pops its operands, pushes the result or reports a code.
void ApplyOperator(ModelRun& run, std::uint8_t code, bool checking);

// The checking evaluator's refusals of b + a, b - a, b * a and b / a (a not
// 0): a result beyond ValueLimit. Its tests are comparisons, not results, so
// they are made on the values as doubles.
[[gnu::always_inline]] inline bool PlusOverflows(platform::Real6 b, platform::Real6 a) {
  const double x = a.ToDouble();
  const double y = b.ToDouble();
  return ((x > 0 && y > 0) || (x < 0 && y < 0)) && std::fabs(y) > ValueLimit.ToDouble() - std::fabs(x);
}

[[gnu::always_inline]] inline bool MinusOverflows(platform::Real6 b, platform::Real6 a) {
  const double x = a.ToDouble();
  const double y = b.ToDouble();
  return ((x > 0 && y < 0) || (x < 0 && y > 0)) && std::fabs(y) > ValueLimit.ToDouble() - std::fabs(x);
}

[[gnu::always_inline]] inline bool StarOverflows(platform::Real6 b, platform::Real6 a) {
  const double x = std::fabs(a.ToDouble());
  const double y = std::fabs(b.ToDouble());
  return x > 1 && y > 1 && y > ValueLimit.ToDouble() / x;
}

[[gnu::always_inline]] inline bool QuotientOverflows(platform::Real6 b, platform::Real6 a) {
  const double absA = std::fabs(a.ToDouble());
  return absA < 1 && std::fabs(b.ToDouble()) > absA * ValueLimit.ToDouble();
}

// b + a and b * a as the operators compute them: the checking evaluator
// refuses a result beyond ValueLimit with code 16 or 18 and answers false;
// the plain one leaves overflow to the fault trap.
[[gnu::always_inline]] inline bool Add(ModelRun& run, platform::Real6 b, platform::Real6 a, bool checking,
                                       platform::Real6& sum) {
  if (checking && PlusOverflows(b, a)) {
    ReportRunTimeError(run, PlusOverflow);
    return false;
  }
  sum = b + a;
  return true;
}

[[gnu::always_inline]] inline bool Multiply(ModelRun& run, platform::Real6 b, platform::Real6 a, bool checking,
                                            platform::Real6& product) {
  if (checking && StarOverflows(b, a)) {
    ReportRunTimeError(run, StarOverflow);
    return false;
  }
  product = b * a;
  return true;
}

// The largest whole number not above x.
platform::Real6 Floor(platform::Real6 x);

}  // namespace vimra::engine
