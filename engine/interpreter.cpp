#include "engine/interpreter.h"

#include <cmath>

#include "engine/builtins.h"
#include "engine/faults.h"
#include "engine/integration.h"
#include "engine/operand_stack.h"
#include "engine/step_driver.h"
#include "lang/lexer.h"
#include "lang/names.h"

namespace vimra::engine {

using lang::StatementNode;
using platform::Real6;

namespace {

constexpr Real6 One = Real6::Exact(1);
constexpr Real6 Zero;

Real6 Truth(bool value) { return value ? One : Zero; }

// The tests of "/", MOD and DIV: a zero divisor, or a quotient beyond
// ValueLimit, reported with the operator's own overflow code.
bool DivisionRefused(ModelRun& run, Real6 b, Real6 a, std::uint8_t overflowCode) {
  if (a.IsZero()) {
    ReportRunTimeError(run, DivisionByZero);
    return true;
  }
  if (QuotientOverflows(b, a)) {
    ReportRunTimeError(run, overflowCode);
    return true;
  }
  return false;
}

void Power(ModelRun& run, Real6 b, Real6 a, bool checking) {
  if (b.IsZero()) {
    Push(run, Truth(a.IsZero()));
    return;
  }
  // The exponent is formed and raised in full precision and rounded once,
  // so that whole powers such as 2 ^ 3 come out exact.
  const long double e = static_cast<long double>(a.ToDouble()) * std::log(std::fabs(static_cast<long double>(b.ToDouble())));
  if (e < -LnValueLimit) {
    Push(run, Zero);
    return;
  }
  if (checking && e > LnValueLimit) {
    ReportRunTimeError(run, PowerOverflow);
    return;
  }
  bool negate = false;
  if (b < Zero) {
    if (!(Int(a) == a)) {
      ReportRunTimeError(run, NegativeBaseFraction);
      return;
    }
    negate = std::fmod(a.ToDouble(), 2.0) != 0.0;
  }
  const long double magnitude = std::exp(e);
  Real6 result;
  if (magnitude > static_cast<long double>(platform::MaxReal6().ToDouble())) {
    FaultCode = platform::ExpOverflowFault;
    result = platform::MaxReal6();
  } else {
    result = Real6::FromDouble(static_cast<double>(magnitude));
  }
  Push(run, negate ? -result : result);
}

// A whole table receives COEFF's coefficients: on top the highest
// coefficient number, below it the coefficients from the highest down.
void AssignCoefficients(ModelRun& run, lang::TableDescriptor* table, Real6 highest) {
  std::int32_t last = 0;
  Round(highest, last);
  const int size = last + 1 < 0 ? 0 : last + 1 > table->room ? table->room : last + 1;
  table->size = static_cast<std::uint16_t>(size);
  for (int k = 1; k <= size; ++k) table->Element(k) = Pop(run);
}

// The assignment operator runs together with its target, the node after it;
// answers that node, whose next is the successor.
StatementNode* Assign(ModelRun& run, StatementNode* target, int frameBase) {
  const Real6 value = Pop(run);
  if (!target) return nullptr;
  switch (target->op) {
    case lang::OpElement: {
      const Real6 index = Pop(run);
      if (lang::TableDescriptor* table = run.model.tables[target->name]) {
        const int k = ClampIndex(index, table->size);
        if (k >= 1) table->Element(k) = value;
      }
      break;
    }
    case lang::OpVariable:
      if (lang::KindOf(run.model.names, target->name) == lang::TableName) {
        if (lang::TableDescriptor* table = run.model.tables[target->name]) AssignCoefficients(run, table, value);
      } else {
        run.current.values[target->name] = value;
      }
      break;
    case lang::OpParameter:
      WriteSlot(run.stack, frameBase - target->distance, value);
      break;
    default:
      break;
  }
  return target;
}

// FOR: answers whether the loop is finished (go on with next) or its body
// runs (go on with alt).
bool ForLoopFinished(ModelRun& run, lang::LoopRecord& loop) {
  StepState& state = run.current;
  if (loop.variable > lang::LoopNotEntered) {
    loop.variable = static_cast<std::uint8_t>(loop.variable - lang::LoopNotEntered);
    loop.step = Pop(run);
    loop.limit = Pop(run);
    if (loop.step.IsZero()) ReportRunTimeError(run, ForStepZero);
  } else {
    // Made without the overflow test in both evaluators.
    state.values[loop.variable] = state.values[loop.variable] + loop.step;
  }
  const Real6 value = state.values[loop.variable];
  const bool finished = (loop.step > Zero && value > loop.limit) || (loop.step < Zero && value < loop.limit) ||
                        loop.step.IsZero();
  if (finished) loop.variable = static_cast<std::uint8_t>(loop.variable + lang::LoopNotEntered);
  return finished;
}

template <bool checking>
void Operate(ModelRun& run, std::uint8_t code) {
  if (code == lang::TokNegate) {
    Push(run, -Pop(run));
    return;
  }
  if (code == lang::TokNot) {
    Push(run, Truth(Pop(run).IsZero()));
    return;
  }
  const Real6 a = Pop(run);
  const Real6 b = Pop(run);
  switch (code) {
    case lang::TokMinus:
      if (checking && MinusOverflows(b, a)) {
        ReportRunTimeError(run, MinusOverflow);
        return;
      }
      Push(run, b - a);
      return;
    case lang::TokPlus: {
      Real6 sum;
      if (Add(run, b, a, checking, sum)) Push(run, sum);
      return;
    }
    case lang::TokStar: {
      Real6 product;
      if (Multiply(run, b, a, checking, product)) Push(run, product);
      return;
    }
    case lang::TokSlash:
      if (checking && DivisionRefused(run, b, a, SlashOverflow)) return;
      Push(run, b / a);
      return;
    case lang::TokMod:
      if (checking && DivisionRefused(run, b, a, ModOverflow)) return;
      Push(run, b - Floor(b / a) * a);
      return;
    case lang::TokDiv:
      if (checking && DivisionRefused(run, b, a, DivOverflow)) return;
      Push(run, Floor(b / a));
      return;
    case lang::TokPower:
      Power(run, b, a, checking);
      return;
    case lang::TokEqual: Push(run, Truth(b == a)); return;
    case lang::TokGreater: Push(run, Truth(b > a)); return;
    case lang::TokGreaterEqual: Push(run, Truth(b >= a)); return;
    case lang::TokLess: Push(run, Truth(b < a)); return;
    case lang::TokLessEqual: Push(run, Truth(b <= a)); return;
    case lang::TokNotEqual: Push(run, Truth(!(b == a))); return;
    case lang::TokAnd: Push(run, Truth(!a.IsZero() && !b.IsZero())); return;
    case lang::TokOr: Push(run, Truth(!a.IsZero() || !b.IsZero())); return;
    default:
      ReportRunTimeError(run, IllegalOpcode);
      return;
  }
}

// Only a loop or a call can keep a step going, so only they count against
// the node budget.
void SpendBudget(ModelRun& run) {
  if (--run.nodesLeft < 0) ReportRunTimeError(run, EndlessStep);
}

// After a node that runs other chains (a call, an event, an integration),
// the run goes on only while it is still Running: a run inside that stopped
// has said all there is to say, and a new pass begun inside ends this one.
// No other node changes the run state, so only they look at it. Answers
// whether the run came to end still running.
template <bool Checking>
bool Run(ModelRun& run, StatementNode* node, int frameBase, const StatementNode* end) {
  StepState& state = run.current;
  const ErrorCode& err = *run.errorWord;
  state.SetRunState(Running);
  while (node && node != end) {
    StatementNode* current = node;
    switch (current->op) {
      case lang::OpOperator:
        if (current->operatorCode == lang::TokAssign) {
          current = Assign(run, current->next, frameBase);
          if (!current) return false;
        } else {
          Operate<Checking>(run, current->operatorCode);
        }
        node = current->next;
        break;
      case lang::OpVariable:
        Push(run, state.values[current->name]);
        node = current->next;
        break;
      case lang::OpElement: {
        const Real6 index = Pop(run);
        const lang::TableDescriptor* table = run.model.tables[current->name];
        const int k = table ? ClampIndex(index, table->size) : 0;
        Push(run, k >= 1 ? table->values[k - 1] : Zero);
        node = current->next;
        break;
      }
      case lang::OpConstant:
        Push(run, current->value);
        node = current->next;
        break;
      case lang::OpFunction:
        ApplyFunction(run, current->function, Checking);
        node = current->next;
        break;
      case lang::OpCall:
        SpendBudget(run);
        RunList(run, current->target, run.stack.depth);
        if (state.RunState() != Running) return false;
        node = current->next;
        break;
      case lang::OpParameter:
        Push(run, ReadSlot(run.stack, frameBase - current->distance));
        node = current->next;
        break;
      case lang::OpReturn: {
        const Real6 result = Pop(run);
        SetStackDepth(run.stack, frameBase - current->paramCount);
        Push(run, result);
        // The body ends at its RETURN, whatever the compiler put behind it.
        node = nullptr;
        break;
      }
      case lang::OpFor:
        SpendBudget(run);
        node = ForLoopFinished(run, *current->loop) ? current->next : current->alt;
        break;
      case lang::OpWhile:
        SpendBudget(run);
        node = Pop(run).IsZero() ? current->next : current->alt;
        break;
      case lang::OpUntil:
        SpendBudget(run);
        node = Pop(run).IsZero() ? current->alt : current->next;
        break;
      case lang::OpIf:
        node = Pop(run).IsZero() ? current->next : current->alt;
        break;
      case lang::OpEvent:
        SpendBudget(run);
        if (current->event >= 1 && current->event <= 9) {
          if (StatementNode* handler = run.model.roots.EventChains[current->event]) RunList(run, handler, frameBase);
        }
        if (state.RunState() != Running) return false;
        node = current->next;
        break;
      case lang::OpIntegrate:
        Integrate(run, *current, frameBase, Checking);
        if (state.RunState() != Running) return false;
        node = current->next;
        break;
      case lang::OpSetMethod:
        state.flags = static_cast<std::uint8_t>((state.flags & ~lang::MethodFlagBits) | current->method);
        node = current->next;
        break;
      case lang::OpRange: {
        const Real6 hi = Pop(run);
        const Real6 lo = Pop(run);
        current->range->lo = lo;
        current->range->hi = hi;
        node = current->next;
        break;
      }
      case lang::OpTableFunction:
        ApplyTableFunction(run, *current, Checking);
        node = current->next;
        break;
      case lang::OpNull:
        node = current->next;
        break;
      case lang::OpStop:
        // The pass ends here: the run stops, or the next pass has begun
        // (and has made this step's values) inside NextPass.
        NextPass(run);
        return false;
      case lang::OpClearScreen:
        state.flags |= ClearScreenRequest;
        node = current->next;
        break;
      default:
        ReportRunTimeError(run, IllegalOpcode);
        node = current->next;
        break;
    }
    if (err != 0 || (!Checking && FaultCode != 0)) {
      const std::uint8_t code =
          err != 0 ? static_cast<std::uint8_t>(err) : FaultMap[FaultCode < FaultMap.size() ? FaultCode : 4];
      run.stack.depth = 0;
      state.SetRunState(Stopped);
      *run.errorWord = static_cast<ErrorCode>(code << 8);
      return false;
    }
  }
  return node == end;
}
}  // namespace

Real6 NearestWhole(Real6 x) {
  const double v = x.ToDouble();
  const double whole = v >= 0 ? std::floor(v + 0.5) : -std::floor(-v + 0.5);
  return Real6::FromDouble(whole);
}

int ClampIndex(Real6 x, int size) {
  if (size < 1) return 0;
  if (x < One) return 1;
  if (x > Real6::FromInt(size)) return size;
  return static_cast<int>(NearestWhole(x).ToDouble());
}

Real6 Floor(Real6 x) { return Real6::FromDouble(std::floor(x.ToDouble())); }

void ApplyOperator(ModelRun& run, std::uint8_t code, bool checking) {
  if (checking) Operate<true>(run, code);
  else Operate<false>(run, code);
}

void RunList(ModelRun& run, StatementNode* first, int frameBase) { RunListUntil(run, first, nullptr, frameBase); }

bool RunListUntil(ModelRun& run, StatementNode* first, const StatementNode* end, int frameBase) {
  if (run.runDepth >= MaxRunDepth) {
    ReportRunTimeError(run, CallsTooDeep);
    return false;
  }
  ++run.runDepth;
  const bool reached = run.model.options.extendedChecking ? Run<true>(run, first, frameBase, end)
                                                          : Run<false>(run, first, frameBase, end);
  --run.runDepth;
  return reached;
}

}  // namespace vimra::engine
