#include "engine/integration.h"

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

constexpr Real6 Two = Real6::Exact(2);
constexpr Real6 Three = Real6::Exact(3);
constexpr Real6 Six = Real6::Exact(6);

enum class Method { Euler, Rk2, Rk4 };

Method MethodOf(const ModelRun& run, const lang::StatementNode& node) {
  switch (run.methodOverride ? 0 : node.method) {
    case lang::TokEuler: return Method::Euler;
    case lang::TokRk2: return Method::Rk2;
    case lang::TokRk4: return Method::Rk4;
    default: break;
  }
  switch (run.methodOverride ? *run.methodOverride : run.current.Method()) {
    case lang::MethodEuler: return Method::Euler;
    case lang::MethodRk2: return Method::Rk2;
    default: return Method::Rk4;
  }
}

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

// The work values of a variable's cell.
Real6& Y0(IntegrationCell& cell) { return cell.work[0]; }
Real6& K1(IntegrationCell& cell) { return cell.work[1]; }
Real6& K2(IntegrationCell& cell) { return cell.work[2]; }
Real6& K3(IntegrationCell& cell) { return cell.work[3]; }

// The fourth increment of RK4 and the weighted sum of all four, in the order
// each evaluator adds them.
void FinishRk4(const Stage& s, const DerivativeEntry& entry, IntegrationCell& cell) {
  const Real6 rate = s.Rate(entry);
  if (s.checking) {
    Real6 sum;
    if (!Multiply(s.run, rate, s.h / Six, true, sum)) return;
    if (!Add(s.run, sum, K3(cell) / Three, true, sum)) return;
    if (!Add(s.run, sum, K2(cell) / Three, true, sum)) return;
    if (!Add(s.run, sum, K1(cell) / Six, true, sum)) return;
    K1(cell) = sum;
  } else {
    K1(cell) = K1(cell) / Six + K2(cell) / Three + K3(cell) / Three + (rate * s.h) / Six;
  }
}

}  // namespace

void Integrate(ModelRun& run, lang::StatementNode& node, int frameBase, bool checking) {
  Real6& t = run.current.values[node.independent];
  const Real6 t0 = t;
  const Stage s{run, node, frameBase, checking, run.current.values[node.stepLength]};
  const Method method = MethodOf(run, node);

  s.ForEach([&](const DerivativeEntry& e, IntegrationCell& c) { Y0(c) = s.Value(e); });
  bool ok = s.ForEach([&](const DerivativeEntry& e, IntegrationCell& c) { K1(c) = s.Increment(e); });
  if (ok && method != Method::Euler) {
    t = t0 + s.h / Two;
    ok = s.ForEach([&](const DerivativeEntry& e, IntegrationCell& c) { s.Update(e, c, K1(c) / Two); });
    if (ok && method == Method::Rk2) {
      // K1 now holds the midpoint increment.
      ok = s.ForEach([&](const DerivativeEntry& e, IntegrationCell& c) { K1(c) = s.Increment(e); });
    } else if (ok) {
      ok = s.ForEach([&](const DerivativeEntry& e, IntegrationCell& c) { K2(c) = s.Increment(e); }) &&
           s.ForEach([&](const DerivativeEntry& e, IntegrationCell& c) { s.Update(e, c, K2(c) / Two); }) &&
           s.ForEach([&](const DerivativeEntry& e, IntegrationCell& c) { K3(c) = s.Increment(e); });
      if (ok) {
        t = t0 + s.h;
        ok = s.ForEach([&](const DerivativeEntry& e, IntegrationCell& c) { s.Update(e, c, K3(c)); }) &&
             s.ForEach([&](const DerivativeEntry& e, IntegrationCell& c) { FinishRk4(s, e, c); });
      }
    }
  }
  if (ok) s.ForEach([&](const DerivativeEntry& e, IntegrationCell& c) { s.Update(e, c, K1(c)); });
  t = t0;
}

}  // namespace vimra::engine
