#include "engine/integration.h"

#include <array>
#include <cstddef>
#include <utility>

#include "engine/faults.h"
#include "engine/interpreter.h"
#include "engine/operand_stack.h"
#include "engine/run_state.h"
#include "lang/compiled_model.h"
#include "lang/lexer.h"

namespace vimra::engine {

using lang::DerivativeEntry;
using lang::IntegrationCell;
using platform::Real6;

namespace {

// One step of work: the node and what every pass over its variables needs.
struct Stage {
  ModelRun& run;
  lang::StatementNode& node;
  int frameBase;
  bool checking;
  Real6 h;

  bool Failed() const {
    return run.current.RunState() == Stopped || *run.errorWord != 0 || (!checking && FaultCode != 0);
  }

  // Runs a derivative chain and answers its value. A chain that is one
  // variable or constant, as in X, V := RK4(V, ...), is read directly: running
  // it would push the same value and pop it again.
  Real6 Rate(const DerivativeEntry& entry) const {
    const lang::StatementNode* chain = entry.derivative;
    if (chain && !chain->next) {
      if (chain->op == lang::OpVariable) return run.current.values[chain->name];
      if (chain->op == lang::OpConstant) return chain->value;
    }
    RunList(run, entry.derivative, frameBase);
    return Pop(run);
  }

  // h times the derivative: one increment.
  Real6 Increment(const DerivativeEntry& entry) const {
    Real6 k;
    Multiply(run, h, Rate(entry), checking, k);
    return k;
  }

  Real6& Value(const DerivativeEntry& entry) const { return run.current.values[entry.variable]; }

  // Calls pass(entry, cell) along the derivative list and the work cells
  // together; false when the step has failed meanwhile.
  template <class Pass>
  bool ForEach(Pass pass) const {
    IntegrationCell* cell = run.model.roots.IntegrationCells;
    for (const DerivativeEntry* entry = node.derivatives; entry && cell; entry = entry->next, cell = cell->next) {
      pass(*entry, *cell);
      if (Failed()) return false;
    }
    return true;
  }

  // y := y0 + increment, with the operator's overflow test.
  void Update(const DerivativeEntry& entry, const IntegrationCell& cell, Real6 increment) const {
    Real6 sum;
    if (Add(run, cell.work[0], increment, checking, sum)) Value(entry) = sum;
  }
};

// The work values of a variable's cell: Y0, then K1..K3.
Real6& Y0(IntegrationCell& cell) { return cell.work[0]; }
Real6& Work(IntegrationCell& cell, Increment k) { return cell.work[k == WeightedSum ? K1 : k]; }

// The last rate's increment and the weighted sum of all, in the order each
// evaluator adds them.
template <std::size_t M>
void FinishWeighted(const Stage& s, const DerivativeEntry& entry, IntegrationCell& cell) {
  constexpr std::array<Real6, 4> d = MethodDescriptions[M].divisors;
  const Real6 rate = s.Rate(entry);
  if (s.checking) {
    Real6 sum;
    if (!Multiply(s.run, rate, s.h / d[3], true, sum)) return;
    if (!Add(s.run, sum, Work(cell, K3) / d[2], true, sum)) return;
    if (!Add(s.run, sum, Work(cell, K2) / d[1], true, sum)) return;
    if (!Add(s.run, sum, Work(cell, K1) / d[0], true, sum)) return;
    Work(cell, K1) = sum;
  } else {
    Work(cell, K1) = Work(cell, K1) / d[0] + Work(cell, K2) / d[1] + Work(cell, K3) / d[2] + (rate * s.h) / d[3];
  }
}

// Stage I of method M, made with what the description says of it known to
// the compiler: the interpreter pays for no test of the description.
template <std::size_t M, std::size_t I>
bool RunStage(const Stage& s, Real6& t, Real6 t0) {
  constexpr MethodStage stage = MethodDescriptions[M].stages[I];
  constexpr StageTime before = I == 0 ? StageTime::Start : MethodDescriptions[M].stages[I - 1].time;
  if constexpr (stage.time != before) t = t0 + (stage.time == StageTime::Middle ? s.h / Two : s.h);
  if constexpr (stage.from != NoIncrement) {
    const bool moved = s.ForEach([&](const DerivativeEntry& e, IntegrationCell& c) {
      s.Update(e, c, stage.half ? Work(c, stage.from) / Two : Work(c, stage.from));
    });
    if (!moved) return false;
  }
  if constexpr (stage.into == WeightedSum)
    return s.ForEach([&](const DerivativeEntry& e, IntegrationCell& c) { FinishWeighted<M>(s, e, c); });
  else
    return s.ForEach([&](const DerivativeEntry& e, IntegrationCell& c) { Work(c, stage.into) = s.Increment(e); });
}

template <std::size_t M, std::size_t... I>
bool RunStages(const Stage& s, Real6& t, Real6 t0, std::index_sequence<I...>) {
  return (RunStage<M, I>(s, t, t0) && ...);
}

template <std::size_t M>
void IntegrateBy(const Stage& s, Real6& t, Real6 t0) {
  s.ForEach([&](const DerivativeEntry& e, IntegrationCell& c) { Y0(c) = s.Value(e); });
  const bool ok =
      RunStages<M>(s, t, t0, std::make_index_sequence<static_cast<std::size_t>(MethodDescriptions[M].stageCount)>{});
  if (ok) s.ForEach([&](const DerivativeEntry& e, IntegrationCell& c) { s.Update(e, c, Work(c, K1)); });
  t = t0;
}

}  // namespace

lang::IntegrationMethod MethodOf(const ModelRun& run, const lang::StatementNode& node, std::uint8_t flags) {
  if (run.methodOverride) return lang::MethodOfFlags(*run.methodOverride);
  return lang::MethodOfKeyword(node.method).value_or(lang::MethodOfFlags(flags));
}

void Integrate(ModelRun& run, lang::StatementNode& node, int frameBase, bool checking) {
  Real6& t = run.current.values[node.independent];
  const Real6 t0 = t;
  const Stage s{run, node, frameBase, checking, run.current.values[node.stepLength]};
  using lang::IntegrationMethod;
  switch (MethodOf(run, node, run.current.Method())) {
    case IntegrationMethod::Euler: return IntegrateBy<static_cast<std::size_t>(IntegrationMethod::Euler)>(s, t, t0);
    case IntegrationMethod::Rk2: return IntegrateBy<static_cast<std::size_t>(IntegrationMethod::Rk2)>(s, t, t0);
    case IntegrationMethod::Rk4: return IntegrateBy<static_cast<std::size_t>(IntegrationMethod::Rk4)>(s, t, t0);
  }
}

}  // namespace vimra::engine
