#include "engine/integration.h"

#include <array>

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
void FinishWeighted(const Stage& s, const MethodDescription& method, const DerivativeEntry& entry, IntegrationCell& cell) {
  const std::array<Real6, 4>& d = method.divisors;
  const Real6 rate = s.Rate(entry);
  if (s.checking) {
    Real6 sum;
    if (!Multiply(s.run, rate, s.h / d[3], true, sum)) return;
    for (int k = K3; k >= K1; --k)
      if (!Add(s.run, sum, cell.work[static_cast<std::size_t>(k)] / d[static_cast<std::size_t>(k - 1)], true, sum)) return;
    Work(cell, K1) = sum;
  } else {
    Real6 sum = Work(cell, K1) / d[0];
    for (int k = K2; k <= K3; ++k) sum = sum + cell.work[static_cast<std::size_t>(k)] / d[static_cast<std::size_t>(k - 1)];
    Work(cell, K1) = sum + (rate * s.h) / d[3];
  }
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
  const MethodDescription& method = DescriptionOf(MethodOf(run, node, run.current.Method()));

  s.ForEach([&](const DerivativeEntry& e, IntegrationCell& c) { Y0(c) = s.Value(e); });
  StageTime time = StageTime::Start;
  bool ok = true;
  for (int i = 0; ok && i < method.stageCount; ++i) {
    const MethodStage& stage = method.stages[static_cast<std::size_t>(i)];
    if (stage.time != time) {
      time = stage.time;
      t = t0 + (time == StageTime::Middle ? s.h / Two : s.h);
    }
    if (stage.from != NoIncrement) {
      ok = s.ForEach([&](const DerivativeEntry& e, IntegrationCell& c) {
        s.Update(e, c, stage.half ? Work(c, stage.from) / Two : Work(c, stage.from));
      });
      if (!ok) break;
    }
    if (stage.into == WeightedSum)
      ok = s.ForEach([&](const DerivativeEntry& e, IntegrationCell& c) { FinishWeighted(s, method, e, c); });
    else
      ok = s.ForEach([&](const DerivativeEntry& e, IntegrationCell& c) { Work(c, stage.into) = s.Increment(e); });
  }
  if (ok) s.ForEach([&](const DerivativeEntry& e, IntegrationCell& c) { s.Update(e, c, Work(c, K1)); });
  t = t0;
}

}  // namespace vimra::engine
