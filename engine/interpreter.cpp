#include "engine/interpreter.h"

#include <cmath>

#include "engine/builtins.h"
#include "engine/faults.h"
#include "engine/integration.h"
#include "engine/operand_stack.h"
#include "engine/step_driver.h"
#include "lang/lexer.h"
#include "lang/names.h"
#include "settings/settings_file.h"

namespace vimra::engine {

using lang::StatementNode;
using platform::Real6;

namespace {

ErrorCode noCaller = 0;

// Function calls and event calls nest runs; a function that calls itself
// without end must not take the machine stack with it.
constexpr int MaxRunDepth = 200;
int runDepth = 0;

const Real6 One = Real6::FromInt(1);
const Real6 Zero;

Real6 Truth(bool value) { return value ? One : Zero; }

// The tests of "/", MOD and DIV: a zero divisor, or a quotient beyond
// ValueLimit, reported with the operator's own overflow code.
bool DivisionRefused(Real6 b, Real6 a, std::uint8_t overflowCode) {
  if (a.IsZero()) {
    ReportRunTimeError(DivisionByZero);
    return true;
  }
  if (QuotientOverflows(b, a)) {
    ReportRunTimeError(overflowCode);
    return true;
  }
  return false;
}

void Power(Real6 b, Real6 a, bool checking) {
  if (b.IsZero()) {
    Push(Truth(a.IsZero()));
    return;
  }
  // The exponent is formed and raised in full precision and rounded once,
  // so that whole powers such as 2 ^ 3 come out exact.
  const long double e = static_cast<long double>(a.ToDouble()) * std::log(std::fabs(static_cast<long double>(b.ToDouble())));
  if (e < -LnValueLimit) {
    Push(Zero);
    return;
  }
  if (checking && e > LnValueLimit) {
    ReportRunTimeError(PowerOverflow);
    return;
  }
  bool negate = false;
  if (b < Zero) {
    if (!(Int(a) == a)) {
      ReportRunTimeError(NegativeBaseFraction);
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
  Push(negate ? -result : result);
}

// A whole table receives COEFF's coefficients: on top the highest
// coefficient number, below it the coefficients from the highest down.
void AssignCoefficients(lang::TableDescriptor* table, Real6 highest) {
  std::int32_t last = 0;
  Round(highest, last);
  const int size = last + 1 < 0 ? 0 : last + 1 > table->room ? table->room : last + 1;
  table->size = static_cast<std::uint16_t>(size);
  for (int k = 1; k <= size; ++k) table->Element(k) = Pop();
}

// The assignment operator runs together with its target, the node after it;
// answers that node, whose next is the successor.
StatementNode* Assign(StatementNode* target, int frameBase) {
  const Real6 value = Pop();
  if (!target) return nullptr;
  switch (target->op) {
    case lang::OpElement: {
      const Real6 index = Pop();
      if (lang::TableDescriptor* table = lang::Tables[target->name]) {
        const int k = ClampIndex(index, table->size);
        if (k >= 1) table->Element(k) = value;
      }
      break;
    }
    case lang::OpVariable:
      if (lang::KindOf(target->name) == lang::TableName) {
        if (lang::TableDescriptor* table = lang::Tables[target->name]) AssignCoefficients(table, value);
      } else {
        CurrentState.values[target->name] = value;
      }
      break;
    case lang::OpParameter:
      WriteSlot(frameBase - target->distance, value);
      break;
    default:
      break;
  }
  return target;
}

// FOR: answers whether the loop is finished (go on with next) or its body
// runs (go on with alt).
bool ForLoopFinished(lang::LoopRecord& loop) {
  if (loop.variable > lang::LoopNotEntered) {
    loop.variable = static_cast<std::uint8_t>(loop.variable - lang::LoopNotEntered);
    loop.step = Pop();
    loop.limit = Pop();
    if (loop.step.IsZero()) ReportRunTimeError(ForStepZero);
  } else {
    // Made without the overflow test in both evaluators.
    CurrentState.values[loop.variable] = CurrentState.values[loop.variable] + loop.step;
  }
  const Real6 value = CurrentState.values[loop.variable];
  const bool finished = (loop.step > Zero && value > loop.limit) || (loop.step < Zero && value < loop.limit) ||
                        loop.step.IsZero();
  if (finished) loop.variable = static_cast<std::uint8_t>(loop.variable + lang::LoopNotEntered);
  return finished;
}

template <bool checking>
void Operate(std::uint8_t code) {
  if (code == lang::TokNegate) {
    Push(-Pop());
    return;
  }
  if (code == lang::TokNot) {
    Push(Truth(Pop().IsZero()));
    return;
  }
  const Real6 a = Pop();
  const Real6 b = Pop();
  switch (code) {
    case lang::TokMinus:
      if (checking && MinusOverflows(b, a)) {
        ReportRunTimeError(MinusOverflow);
        return;
      }
      Push(b - a);
      return;
    case lang::TokPlus: {
      Real6 sum;
      if (Add(b, a, checking, sum)) Push(sum);
      return;
    }
    case lang::TokStar: {
      Real6 product;
      if (Multiply(b, a, checking, product)) Push(product);
      return;
    }
    case lang::TokSlash:
      if (checking && DivisionRefused(b, a, SlashOverflow)) return;
      Push(b / a);
      return;
    case lang::TokMod:
      if (checking && DivisionRefused(b, a, ModOverflow)) return;
      Push(b - Floor(b / a) * a);
      return;
    case lang::TokDiv:
      if (checking && DivisionRefused(b, a, DivOverflow)) return;
      Push(Floor(b / a));
      return;
    case lang::TokPower:
      Power(b, a, checking);
      return;
    case lang::TokEqual: Push(Truth(b == a)); return;
    case lang::TokGreater: Push(Truth(b > a)); return;
    case lang::TokGreaterEqual: Push(Truth(b >= a)); return;
    case lang::TokLess: Push(Truth(b < a)); return;
    case lang::TokLessEqual: Push(Truth(b <= a)); return;
    case lang::TokNotEqual: Push(Truth(!(b == a))); return;
    case lang::TokAnd: Push(Truth(!a.IsZero() && !b.IsZero())); return;
    case lang::TokOr: Push(Truth(!a.IsZero() || !b.IsZero())); return;
    default:
      ReportRunTimeError(IllegalOpcode);
      return;
  }
}

// Only a loop or a call can keep a step going, so only they count against
// the node budget.
void SpendBudget() {
  if (--NodesLeft < 0) ReportRunTimeError(EndlessStep);
}

// After a node that runs other chains (a call, an event, an integration),
// the run goes on only while it is still Running: a run inside that stopped
// has said all there is to say, and a new pass begun inside ends this one.
// No other node changes the run state, so only they look at it.
template <bool Checking>
void Run(StatementNode* node, int frameBase) {
  StepState& state = CurrentState;
  const ErrorCode& err = *ErrorWord;
  state.SetRunState(Running);
  while (node) {
    StatementNode* current = node;
    switch (current->op) {
      case lang::OpOperator:
        if (current->operatorCode == lang::TokAssign) {
          current = Assign(current->next, frameBase);
          if (!current) return;
        } else {
          Operate<Checking>(current->operatorCode);
        }
        node = current->next;
        break;
      case lang::OpVariable:
        Push(state.values[current->name]);
        node = current->next;
        break;
      case lang::OpElement: {
        const Real6 index = Pop();
        const lang::TableDescriptor* table = lang::Tables[current->name];
        const int k = table ? ClampIndex(index, table->size) : 0;
        Push(k >= 1 ? table->values[k - 1] : Zero);
        node = current->next;
        break;
      }
      case lang::OpConstant:
        Push(current->value);
        node = current->next;
        break;
      case lang::OpFunction:
        ApplyFunction(current->function, Checking);
        node = current->next;
        break;
      case lang::OpCall:
        SpendBudget();
        RunList(current->target, StackDepth());
        if (state.RunState() != Running) return;
        node = current->next;
        break;
      case lang::OpParameter:
        Push(ReadSlot(frameBase - current->distance));
        node = current->next;
        break;
      case lang::OpReturn: {
        const Real6 result = Pop();
        SetStackDepth(frameBase - current->paramCount);
        Push(result);
        // The body ends at its RETURN, whatever the compiler put behind it.
        node = nullptr;
        break;
      }
      case lang::OpFor:
        SpendBudget();
        node = ForLoopFinished(*current->loop) ? current->next : current->alt;
        break;
      case lang::OpWhile:
        SpendBudget();
        node = Pop().IsZero() ? current->next : current->alt;
        break;
      case lang::OpUntil:
        SpendBudget();
        node = Pop().IsZero() ? current->alt : current->next;
        break;
      case lang::OpIf:
        node = Pop().IsZero() ? current->next : current->alt;
        break;
      case lang::OpEvent:
        SpendBudget();
        if (current->event >= 1 && current->event <= 9) {
          if (StatementNode* handler = lang::Roots.EventChains[current->event]) RunList(handler, frameBase);
        }
        if (state.RunState() != Running) return;
        node = current->next;
        break;
      case lang::OpIntegrate:
        Integrate(*current, frameBase, Checking);
        if (state.RunState() != Running) return;
        node = current->next;
        break;
      case lang::OpSetMethod:
        state.flags = static_cast<std::uint8_t>((state.flags & ~IntegrationMethodBits) | current->method);
        node = current->next;
        break;
      case lang::OpRange: {
        const Real6 hi = Pop();
        const Real6 lo = Pop();
        current->range->lo = lo;
        current->range->hi = hi;
        node = current->next;
        break;
      }
      case lang::OpTableFunction:
        ApplyTableFunction(*current, Checking);
        node = current->next;
        break;
      case lang::OpNull:
        node = current->next;
        break;
      case lang::OpStop:
        // The pass ends here: the run stops, or the next pass has begun
        // (and has made this step's values) inside NextPass.
        NextPass();
        return;
      case lang::OpClearScreen:
        state.flags |= ClearScreenRequest;
        node = current->next;
        break;
      default:
        ReportRunTimeError(IllegalOpcode);
        node = current->next;
        break;
    }
    if (err != 0 || (!Checking && FaultCode != 0)) {
      const std::uint8_t code =
          err != 0 ? static_cast<std::uint8_t>(err) : FaultMap[FaultCode < FaultMap.size() ? FaultCode : 4];
      ResetStack();
      state.SetRunState(Stopped);
      *ErrorWord = static_cast<ErrorCode>(code << 8);
      return;
    }
  }
}

}  // namespace

ErrorCode* ErrorWord = &noCaller;
std::int64_t NodeBudget = DefaultNodeBudget;
std::int64_t NodesLeft = DefaultNodeBudget;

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

void ApplyOperator(std::uint8_t code, bool checking) {
  if (checking) Operate<true>(code);
  else Operate<false>(code);
}

void RunList(StatementNode* first, int frameBase) {
  if (runDepth >= MaxRunDepth) {
    ReportRunTimeError(CallsTooDeep);
    return;
  }
  ++runDepth;
  if (settings::ExtendedChecking) Run<true>(first, frameBase);
  else Run<false>(first, frameBase);
  --runDepth;
}

}  // namespace vimra::engine
