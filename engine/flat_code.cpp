#include "engine/flat_code.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/faults.h"
#include "engine/integration.h"
#include "engine/interpreter.h"
#include "engine/operand_stack.h"
#include "engine/run_state.h"
#include "lang/compiled_model.h"
#include "lang/dump.h"
#include "lang/lexer.h"
#include "lang/names.h"

namespace vimra::engine {

using lang::StatementNode;
using platform::Real6;

namespace {

// A chain the flat code cannot hold.
struct NotFlat {};

bool IsPowerOfTwo(Real6 value) {
  const double v = value.ToDouble();
  int exponent = 0;
  return v != 0.0 && std::frexp(std::fabs(v), &exponent) == 0.5;
}

class FlatCompiler {
 public:
  FlatCompiler(const lang::CompiledModel& model, bool checking, std::uint8_t method, bool methodForced,
               FlatProgram& program)
      : model_(model), checking_(checking), method_(method), methodForced_(methodForced), p_(program) {
    p_ = FlatProgram{};
    p_.checking = checking;
    p_.method = method;
    p_.methodForced = methodForced;
    p_.slots.resize(lang::MaxNames + 1);
    for (int n = 0; n <= lang::MaxNames; ++n) p_.slotNames.push_back(model.names.names[static_cast<std::size_t>(n)]);
  }

  void Chain(const StatementNode* node) {
    while (node) {
      if (node->op == lang::OpIntegrate) {
        Integration(*node);
        node = node->next;
        continue;
      }
      if (node->op == lang::OpNull) {
        node = node->next;
        continue;
      }
      // An assignment: a value, then := and its target.
      node = Expression(node);
      if (!node || node->op != lang::OpOperator || node->operatorCode != lang::TokAssign) throw NotFlat{};
      const StatementNode* target = node->next;
      if (!target || target->op != lang::OpVariable || lang::KindOf(model_.names, target->name) == lang::TableName)
        throw NotFlat{};
      Assign(Variable(target->name, true), Pop());
      node = target->next;
    }
    if (!stack_.empty()) throw NotFlat{};
  }

  // The variables a step loads and stores.
  void Finish() {
    for (std::size_t n = 0; n <= lang::MaxNames; ++n) {
      // An integrated variable is written and read, and a variable written
      // before it is read costs no more than a load: all are loaded.
      if (read_[n] || written_[n]) p_.reads.push_back(static_cast<std::uint8_t>(n));
      if (written_[n]) p_.writes.push_back(static_cast<std::uint8_t>(n));
    }
  }

 private:
  // A variable of an integration: its slot, its start value's and its
  // increments' (k[K1..K3]).
  struct Entry {
    std::uint16_t value, y0;
    std::array<std::uint16_t, 4> k;
    const StatementNode* derivative;
    std::uint16_t Work(Increment increment) const { return k[increment == WeightedSum ? K1 : increment]; }
  };

  const lang::CompiledModel& model_;
  bool checking_;
  std::uint8_t method_;
  bool methodForced_;
  FlatProgram& p_;
  std::vector<std::uint16_t> stack_;  // the interpreter's stack, as slots
  std::vector<std::uint16_t> temporaries_;  // the slot for each stack depth
  std::vector<bool> read_ = std::vector<bool>(lang::MaxNames + 1);
  std::vector<bool> written_ = std::vector<bool>(lang::MaxNames + 1);

  std::uint16_t NewSlot(std::string name, Real6 value = Real6()) {
    p_.slots.push_back(value);
    p_.slotNames.push_back(std::move(name));
    if (p_.slots.size() > 0xFFFF) throw NotFlat{};
    return static_cast<std::uint16_t>(p_.slots.size() - 1);
  }

  std::uint16_t Variable(std::uint8_t name, bool write) {
    if (name > lang::MaxNames) throw NotFlat{};
    (write ? written_ : read_)[name] = true;
    return name;
  }

  std::uint16_t Constant(Real6 value) { return NewSlot(lang::DumpNode(model_, ConstantNode(value)), value); }

  static StatementNode ConstantNode(Real6 value) {
    StatementNode node;
    node.op = lang::OpConstant;
    node.value = value;
    return node;
  }

  bool IsConstant(std::uint16_t slot, Real6& value) const {
    for (const auto& [s, v] : constants_)
      if (s == slot) {
        value = v;
        return true;
      }
    return false;
  }
  std::vector<std::pair<std::uint16_t, Real6>> constants_;

  std::uint16_t Temporary() {
    const std::size_t depth = stack_.size();
    while (temporaries_.size() <= depth) temporaries_.push_back(NewSlot("t" + std::to_string(temporaries_.size())));
    return temporaries_[depth];
  }

  void Push(std::uint16_t slot) {
    stack_.push_back(slot);
    p_.stackDepth = std::max(p_.stackDepth, static_cast<int>(stack_.size()));
  }
  std::uint16_t Pop() {
    if (stack_.empty()) throw NotFlat{};
    const std::uint16_t slot = stack_.back();
    stack_.pop_back();
    return slot;
  }

  void Emit(FlatOp op, std::uint16_t target, std::uint16_t left, std::uint16_t right = 0) {
    p_.code.push_back(FlatInstruction{op, target, left, right});
  }

  // A value in a slot that may be a temporary becomes a variable's: the
  // instruction that made it can write the variable itself.
  void Assign(std::uint16_t variable, std::uint16_t value) {
    if (!p_.code.empty() && p_.code.back().target == value && value > lang::MaxNames && IsTemporary(value)) {
      p_.code.back().target = variable;
      return;
    }
    Emit(FlatOp::Copy, variable, value);
  }
  bool IsTemporary(std::uint16_t slot) const { return std::find(temporaries_.begin(), temporaries_.end(), slot) != temporaries_.end(); }

  // The nodes of a postfix expression up to the first that is not part of
  // one; answers that node. The value is left on the stack.
  const StatementNode* Expression(const StatementNode* node) {
    for (; node; node = node->next) {
      switch (node->op) {
        case lang::OpVariable:
          Push(Variable(node->name, false));
          break;
        case lang::OpConstant: {
          const std::uint16_t slot = Constant(node->value);
          constants_.emplace_back(slot, node->value);
          Push(slot);
          break;
        }
        case lang::OpOperator:
          if (node->operatorCode == lang::TokAssign) return node;
          Operator(node->operatorCode);
          break;
        default:
          return node;
      }
    }
    return node;
  }

  void Operator(std::uint8_t code) {
    if (code == lang::TokNegate) {
      const std::uint16_t a = Pop();
      Real6 value;
      // A negated number is a number: the step need not negate it again.
      if (IsConstant(a, value)) {
        const std::uint16_t slot = Constant(-value);
        constants_.emplace_back(slot, -value);
        Push(slot);
        return;
      }
      const std::uint16_t t = Temporary();
      Emit(FlatOp::Negate, t, a);
      Push(t);
      return;
    }
    const std::uint16_t a = Pop();
    const std::uint16_t b = Pop();
    Real6 value;
    FlatOp op;
    switch (code) {
      case lang::TokPlus: op = FlatOp::Add; break;
      case lang::TokMinus: op = FlatOp::Subtract; break;
      case lang::TokStar:
        op = (IsConstant(a, value) && IsPowerOfTwo(value)) || (IsConstant(b, value) && IsPowerOfTwo(value))
                 ? FlatOp::MultiplyExact
                 : FlatOp::Multiply;
        break;
      case lang::TokSlash: {
        // By a power of two whose inverse is a real too: a product by it.
        const double inverse = IsConstant(a, value) && IsPowerOfTwo(value) ? 1.0 / value.ToDouble() : 0.0;
        if (std::fabs(inverse) >= platform::MinReal6().ToDouble() && std::fabs(inverse) <= platform::MaxReal6().ToDouble()) {
          const std::uint16_t slot = Constant(Real6::FromDouble(inverse));
          const std::uint16_t t = Temporary();
          Emit(FlatOp::MultiplyExact, t, b, slot);
          Push(t);
          return;
        }
        op = FlatOp::Divide;
        break;
      }
      default: throw NotFlat{};
    }
    const std::uint16_t t = Temporary();
    Emit(op, t, b, a);
    Push(t);
  }

  // A derivative's value: its chain's result, in a slot.
  std::uint16_t Rate(const StatementNode* chain) {
    if (!chain) throw NotFlat{};
    const std::size_t depth = stack_.size();
    if (Expression(chain)) throw NotFlat{};
    if (stack_.size() != depth + 1) throw NotFlat{};
    return Pop();
  }

  // The integration exactly as the interpreter makes it, one pass over the
  // variables after the other.
  void Integration(const StatementNode& node) {
    const MethodDescription& method =
        DescriptionOf(methodForced_ ? lang::MethodOfFlags(method_)
                                    : lang::MethodOfKeyword(node.method).value_or(lang::MethodOfFlags(method_)));
    std::vector<Entry> entries;
    const lang::IntegrationCell* cell = model_.roots.IntegrationCells;
    for (const lang::DerivativeEntry* e = node.derivatives; e && cell; e = e->next, cell = cell->next) {
      const std::string& name = model_.names.names[e->variable];
      entries.push_back(Entry{Variable(e->variable, true), NewSlot("Y0." + name),
                              {0, NewSlot("K1." + name), NewSlot("K2." + name), NewSlot("K3." + name)}, e->derivative});
    }
    const std::uint16_t t = Variable(node.independent, true);
    Variable(node.independent, false);
    const std::uint16_t t0 = NewSlot("T0");
    Emit(FlatOp::Copy, t0, t);
    // The step length is read once, at the start: only a step length that
    // the integration itself changes needs a copy.
    std::uint16_t h = Variable(node.stepLength, false);
    if (h == t || std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.value == h; })) {
      const std::uint16_t copy = NewSlot("H");
      Emit(FlatOp::Copy, copy, h);
      h = copy;
    }

    for (const Entry& e : entries) Emit(FlatOp::Copy, e.y0, e.value);
    auto increments = [&](Increment k) {
      for (const Entry& e : entries) Emit(FlatOp::Multiply, e.Work(k), h, Rate(e.derivative));
    };
    auto updates = [&](Increment k, bool half) {
      for (const Entry& e : entries) Emit(half ? FlatOp::AddHalf : FlatOp::Add, e.value, e.y0, e.Work(k));
    };
    StageTime time = StageTime::Start;
    for (int i = 0; i < method.stageCount; ++i) {
      const MethodStage& stage = method.stages[static_cast<std::size_t>(i)];
      if (stage.time != time) {
        time = stage.time;
        std::uint16_t moved = h;
        if (time == StageTime::Middle) {
          moved = NewSlot("H/2");
          Emit(FlatOp::HalveExact, moved, h);
        }
        Emit(FlatOp::AddUnchecked, t, t0, moved);
      }
      if (stage.from != NoIncrement) updates(stage.from, stage.half);
      if (stage.into == WeightedSum) FinishWeighted(entries, h, method.divisors);
      else increments(stage.into);
    }
    updates(K1, false);
    Emit(FlatOp::Copy, t, t0);
  }

  // The last rate's increment and the weighted sum, in each evaluator's
  // order (integration.h).
  void FinishWeighted(const std::vector<Entry>& entries, std::uint16_t h, const std::array<Real6, 4>& divisors) {
    std::array<std::uint16_t, 4> d{};
    for (std::size_t k = 0; k < d.size(); ++k) d[k] = Constant(divisors[k]);
    if (checking_) {
      // h / the last divisor does not change along the variables: made once.
      const std::uint16_t share = NewSlot("H/" + lang::DumpNode(model_, ConstantNode(divisors[3])));
      Emit(FlatOp::Divide, share, h, d[3]);
      for (const Entry& e : entries) {
        const std::uint16_t sum = NewSlot("S");
        const std::uint16_t part = NewSlot("P");
        Emit(FlatOp::Multiply, sum, Rate(e.derivative), share);
        for (int k = K3; k >= K1; --k) {
          Emit(FlatOp::Divide, part, e.k[static_cast<std::size_t>(k)], d[static_cast<std::size_t>(k - 1)]);
          Emit(FlatOp::Add, k == K1 ? e.k[K1] : sum, sum, part);
        }
      }
    } else {
      for (const Entry& e : entries) {
        const std::uint16_t sum = NewSlot("S");
        const std::uint16_t part = NewSlot("P");
        const std::uint16_t rate = Rate(e.derivative);
        Emit(FlatOp::Multiply, part, rate, h);
        Emit(FlatOp::Divide, part, part, d[3]);
        Emit(FlatOp::Divide, sum, e.k[K1], d[0]);
        const std::uint16_t next = NewSlot("Q");
        for (int k = K2; k <= K3; ++k) {
          Emit(FlatOp::Divide, next, e.k[static_cast<std::size_t>(k)], d[static_cast<std::size_t>(k - 1)]);
          Emit(FlatOp::Add, sum, sum, next);
        }
        Emit(FlatOp::Add, e.k[K1], sum, part);
      }
    }
  }
};

// The checking evaluator refuses a result beyond ValueLimit, and each of its
// tests can only fail for a result at least this large (the exact result
// then lies within a rounding of ValueLimit or beyond). So the flat code
// only notes whether it made one so large: a step that came near the limit
// is made again by the interpreter, which applies the tests themselves.
constexpr double NearTheLimit = 0x1p125;

template <bool Checking>
bool Execute(const FlatProgram& program, Real6* s) {
  // An or, not a maximum: its one cycle is all that a step's results wait
  // for one another here.
  bool near = false;
  auto put = [&](std::uint16_t target, Real6 result) {
    if (Checking) near |= std::fabs(result.ToDouble()) >= NearTheLimit;
    s[target] = result;
  };
  // The code ends with End: no test of the end before each instruction.
  for (const FlatInstruction* next = program.code.data();; ++next) {
    const FlatInstruction& i = *next;
    const Real6 b = s[i.left];
    const Real6 a = s[i.right];
    switch (i.op) {
      case FlatOp::End: return !near;
      case FlatOp::Add: put(i.target, b + a); break;
      case FlatOp::Subtract: put(i.target, b - a); break;
      case FlatOp::Multiply: put(i.target, b * a); break;
      // A zero divisor is the fault trap's division fault, in both evaluators.
      case FlatOp::Divide: put(i.target, b / a); break;
      // One factor is a power of two: the product is exact either way.
      case FlatOp::MultiplyExact: put(i.target, platform::ScaleExact(b, a.ToDouble())); break;
      case FlatOp::AddHalf: put(i.target, b + platform::ScaleExact(a, 0.5)); break;
      case FlatOp::Negate: s[i.target] = -b; break;
      case FlatOp::Copy: s[i.target] = b; break;
      case FlatOp::AddUnchecked: s[i.target] = b + a; break;
      case FlatOp::HalveExact: s[i.target] = platform::ScaleExact(b, 0.5); break;
      default:
        // Every instruction comes from the compiler above: no range test
        // before the jump.
        __builtin_unreachable();
    }
  }
}

const char* OperatorText(FlatOp op) {
  switch (op) {
    case FlatOp::Add: return " + ";
    case FlatOp::Subtract: return " - ";
    case FlatOp::Multiply: return " * ";
    case FlatOp::Divide: return " / ";
    case FlatOp::MultiplyExact: return " *exact ";
    case FlatOp::AddUnchecked: return " +unchecked ";
    default: return "";
  }
}

}  // namespace

bool CompileFlat(const lang::CompiledModel& model, const StatementNode* chain, bool checking, std::uint8_t method,
                 bool methodForced, FlatProgram& program) {
  try {
    FlatCompiler compiler(model, checking, method, methodForced, program);
    compiler.Chain(chain);
    compiler.Finish();
    program.code.push_back(FlatInstruction{FlatOp::End, 0, 0, 0});
    return true;
  } catch (const NotFlat&) {
    program = FlatProgram{};
    return false;
  }
}

bool RunFlat(ModelRun& run, FlatProgram& program) {
  Real6* s = program.slots.data();
  StepState& state = run.current;
  for (const std::uint8_t n : program.reads) s[n] = state.values[n];
  const std::uint8_t faultBefore = FaultCode;
  FaultCode = platform::NoFault;
  const bool clean = (program.checking ? Execute<true>(program, s) : Execute<false>(program, s)) && FaultCode == platform::NoFault;
  FaultCode = faultBefore;
  if (!clean) return false;
  for (const std::uint8_t n : program.writes) state.values[n] = s[n];
  return true;
}

std::string DumpFlat(const FlatProgram& program) {
  std::string text;
  const auto& name = program.slotNames;
  for (const FlatInstruction& i : program.code) {
    if (i.op == FlatOp::End) break;
    text += name[i.target] + " := ";
    switch (i.op) {
      case FlatOp::Negate: text += "-" + name[i.left]; break;
      case FlatOp::AddHalf: text += name[i.left] + " + " + name[i.right] + " /exact 2"; break;
      case FlatOp::Copy: text += name[i.left]; break;
      case FlatOp::HalveExact: text += name[i.left] + " /exact 2"; break;
      default: text += name[i.left] + OperatorText(i.op) + name[i.right]; break;
    }
    text += '\n';
  }
  return text;
}

void ForgetFlatCode(ModelRun& run) {
  run.flatTried = false;
  run.flatUsable = false;
  run.flat = FlatProgram{};
}

void RunModelProgram(ModelRun& run) {
  const bool checking = run.model.options.extendedChecking;
  const bool forced = run.methodOverride.has_value();
  const std::uint8_t method = forced ? *run.methodOverride : run.current.Method();
  StatementNode* const program = run.model.roots.ModelProgram;
  FlatProgram& flat = run.flat;
  if (!run.flatTried || flat.checking != checking || flat.method != method || flat.methodForced != forced) {
    run.flatUsable = CompileFlat(run.model, program, checking, method, forced, flat);
    flat.checking = checking;
    flat.method = method;
    flat.methodForced = forced;
    run.flatTried = true;
  }
  // A step that would stop at its first node (an error word already set, a
  // fault the plain evaluator has not yet seen) is the interpreter's.
  const bool clean = *run.errorWord == 0 && (checking || FaultCode == platform::NoFault);
  if (run.flatCodeAllowed && run.flatUsable && clean && program && run.stack.depth + flat.stackDepth <= StackSize &&
      RunFlat(run, flat)) {
    run.current.SetRunState(Running);
    return;
  }
  RunList(run, program, 0);
}

}  // namespace vimra::engine
