#include "engine/flat_code.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "engine/builtins.h"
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

// The deepest FUNC calls are laid out inside one another, and the most code
// a chain may take: beyond either, the chain is interpreted.
constexpr int MaxInlinedCalls = 8;
constexpr std::size_t MaxCode = 0xFF00;

// Whether running the chain from node on may assign anything, in the
// chain itself or in the functions it calls.
bool MayAssign(const StatementNode* node, std::vector<const StatementNode*>& seen) {
  for (; node; node = node->next) {
    if (std::find(seen.begin(), seen.end(), node) != seen.end()) return false;
    seen.push_back(node);
    if (node->op == lang::OpOperator && node->operatorCode == lang::TokAssign) return true;
    if (node->op == lang::OpIntegrate) return true;
    if (node->op == lang::OpCall && MayAssign(node->target, seen)) return true;
    if (node->alt && MayAssign(node->alt, seen)) return true;
  }
  return false;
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

  void Chain(StatementNode* node) {
    std::vector<const StatementNode*> seen;
    MarkLoopBodies(node, seen);
    Region main;
    Compile(node, main);
    CloseRegion(main);
    if (!stack_.empty()) throw NotFlat{};
  }

  // The variables a step loads and stores.
  void Finish() {
    for (std::size_t n = 0; n <= lang::MaxNames; ++n) {
      // An integrated variable is written and read, and a variable written
      // on one path only keeps its value on the others: all are loaded.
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
    StatementNode* derivative;
    std::uint16_t Work(Increment increment) const { return k[increment == WeightedSum ? K1 : increment]; }
  };

  // A chain laid out as code: the MODEL chain, or the body of one call.
  // Its statements begin with the stack at base; a node reached again
  // there is a jump to where it was laid out.
  struct Region {
    std::size_t base = 0;
    bool body = false;
    std::uint16_t result = 0;  // a body's: the slot its RETURN fills
    std::vector<std::pair<const StatementNode*, std::uint16_t>> labels;
    std::vector<std::pair<std::size_t, StatementNode*>> pending;  // jumps to nodes not laid out yet
    std::vector<std::size_t> exits;  // jumps to the region's end

    const std::uint16_t* Label(const StatementNode* node) const {
      for (const auto& [n, pc] : labels)
        if (n == node) return &pc;
      return nullptr;
    }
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
  std::vector<const StatementNode*> calls_;  // the bodies being laid out, outermost first
  int nesting_ = 0;
  // Where a jump lands: the instruction before it is not the only one that
  // makes what is in its target.
  std::size_t barrier_ = 0;

  std::uint16_t Here() {
    if (p_.code.size() >= MaxCode) throw NotFlat{};
    return static_cast<std::uint16_t>(p_.code.size());
  }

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

  std::uint16_t Constant(Real6 value) {
    const std::uint16_t slot = NewSlot(lang::DumpNode(model_, ConstantNode(value)), value);
    constants_.emplace_back(slot, value);
    return slot;
  }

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

  std::uint16_t TemporaryAt(std::size_t depth) {
    while (temporaries_.size() <= depth) {
      std::string name = "t";
      name += std::to_string(temporaries_.size());
      temporaries_.push_back(NewSlot(std::move(name)));
    }
    return temporaries_[depth];
  }
  std::uint16_t Temporary() { return TemporaryAt(stack_.size()); }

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

  std::size_t Emit(FlatOp op, std::uint16_t target, std::uint16_t left = 0, std::uint16_t right = 0,
                   std::uint16_t extra = 0) {
    Here();
    p_.code.push_back(FlatInstruction{op, target, left, right, extra});
    return p_.code.size() - 1;
  }

  // The value of an operation that takes a value and gives one, into the
  // stack's next temporary.
  void Unary(FlatOp op, std::uint16_t extra = 0) {
    const std::uint16_t x = Pop();
    const std::uint16_t t = Temporary();
    Emit(op, t, x, 0, extra);
    Push(t);
  }

  // A value in a slot that may be a temporary becomes a variable's: the
  // instruction that made it can write the variable itself.
  void Assign(std::uint16_t variable, std::uint16_t value) {
    if (p_.code.size() > barrier_ && p_.code.back().target == value && value > lang::MaxNames && IsTemporary(value) &&
        IsResult(p_.code.back().op)) {
      p_.code.back().target = variable;
      return;
    }
    Emit(FlatOp::Copy, variable, value);
  }
  bool IsTemporary(std::uint16_t slot) const { return std::find(temporaries_.begin(), temporaries_.end(), slot) != temporaries_.end(); }
  static bool IsResult(FlatOp op) {
    return op != FlatOp::Jump && op != FlatOp::JumpIfZero && op != FlatOp::Budget && op != FlatOp::ForStepZero &&
           op != FlatOp::ForTest && op != FlatOp::Interpret && op != FlatOp::Copies && op != FlatOp::Updates &&
           op != FlatOp::HalfUpdates;
  }

  // Lays out the region's chain from first, then every node its jumps
  // lead to.
  void Compile(StatementNode* first, Region& region) {
    region.base = stack_.size();
    region.pending.emplace_back(SIZE_MAX, first);
    while (!region.pending.empty()) {
      const auto [jump, node] = region.pending.back();
      region.pending.pop_back();
      stack_.resize(region.base);
      const std::uint16_t* label = node ? region.Label(node) : nullptr;
      const std::uint16_t at = label ? *label : Here();
      if (jump != SIZE_MAX) p_.code[jump].target = at;
      if (!label) Straight(node, region);
    }
    stack_.resize(region.base);
  }

  // The region's jumps to its end land here. A jump laid out last goes to
  // the next instruction: it is dropped, unless another jump lands on it.
  void CloseRegion(const Region& region) {
    const bool lastIsExit = !region.exits.empty() && region.exits.back() + 1 == p_.code.size();
    if (lastIsExit && !Targeted(p_.code.size() - 1)) p_.code.pop_back();
    for (const std::size_t exit : region.exits)
      if (exit < p_.code.size()) p_.code[exit].target = Here();
    barrier_ = p_.code.size();
  }
  bool Targeted(std::size_t pc) const {
    return std::any_of(p_.code.begin(), p_.code.end(), [&](const FlatInstruction& i) {
      return (i.op == FlatOp::Jump || i.op == FlatOp::JumpIfZero || i.op == FlatOp::ForTest) && i.target == pc;
    });
  }

  void JumpTo(std::size_t jump, StatementNode* node, Region& region) {
    if (!node) {
      if (region.body) throw NotFlat{};  // a body that runs off its end without RETURN
      region.exits.push_back(jump);
      return;
    }
    if (const std::uint16_t* label = region.Label(node)) p_.code[jump].target = *label;
    else region.pending.emplace_back(jump, node);
  }

  void MarkLabel(const StatementNode* node, Region& region) {
    region.labels.emplace_back(node, Here());
    barrier_ = p_.code.size();
  }

  // Lays out the nodes from node on, along next, until the chain ends, a
  // node laid out before comes again, or a RETURN.
  void Straight(StatementNode* node, Region& region) {
    while (true) {
      if (!node) {
        JumpTo(Emit(FlatOp::Jump, 0), nullptr, region);
        return;
      }
      if (stack_.size() == region.base) {
        if (const std::uint16_t* label = region.Label(node)) {
          Emit(FlatOp::Jump, *label);
          return;
        }
        MarkLabel(node, region);
        StatementNode* end = nullptr;
        if (!region.body && !InLoop(node) && StatementEnd(node, end)) {
          node = Statement(node, end, region);
          continue;
        }
      }
      switch (node->op) {
        case lang::OpIf:
        case lang::OpWhile:
        case lang::OpUntil: {
          if (node->op != lang::OpIf) Emit(FlatOp::Budget, 0);
          const std::uint16_t condition = Pop();
          if (stack_.size() != region.base) throw NotFlat{};
          // IF and WHILE go on with next for a zero, UNTIL with alt.
          const bool zeroToNext = node->op != lang::OpUntil;
          JumpTo(Emit(FlatOp::JumpIfZero, 0, condition), zeroToNext ? node->next : node->alt, region);
          node = zeroToNext ? node->alt : node->next;
          break;
        }
        case lang::OpFor:
          For(*node, region);
          node = node->alt;
          break;
        case lang::OpReturn: {
          if (!region.body) throw NotFlat{};
          Assign(region.result, Pop());
          region.exits.push_back(Emit(FlatOp::Jump, 0));
          return;
        }
        default:
          node = Simple(node, region);
      }
    }
  }

  // One node of an assignment or a command, the node after it answered.
  StatementNode* Simple(StatementNode* node, Region& region) {
    if (ExpressionNode(node)) return node->next;
    switch (node->op) {
      case lang::OpOperator: {  // :=, the others are the expression's
        StatementNode* target = node->next;
        const std::uint16_t value = Pop();
        if (!target) throw NotFlat{};
        if (target->op == lang::OpVariable && lang::KindOf(model_.names, target->name) != lang::TableName)
          Assign(Variable(target->name, true), value);
        else if (target->op == lang::OpParameter && region.body)
          Assign(Parameter(*target), value);
        else
          throw NotFlat{};
        return target->next;
      }
      case lang::OpNull:
        return node->next;
      case lang::OpIntegrate:
        if (stack_.size() != region.base) throw NotFlat{};
        Integration(*node);
        return node->next;
      default:
        throw NotFlat{};
    }
  }

  // Where the statement that begins at node ends, when it is an assignment
  // or a command: the interpreter can make such a one alone, between flat
  // code. A condition, a loop or a method set is no such statement.
  static bool StatementEnd(StatementNode* node, StatementNode*& end) {
    for (StatementNode* n = node; n; n = n->next) {
      switch (n->op) {
        case lang::OpOperator:
          if (n->operatorCode != lang::TokAssign) break;
          if (!n->next) return false;
          end = n->next->next;
          return true;
        case lang::OpVariable:
        case lang::OpElement:
        case lang::OpConstant:
        case lang::OpFunction:
        case lang::OpCall:
        case lang::OpTableFunction:
          break;
        case lang::OpStop:
        case lang::OpEvent:
        case lang::OpRange:
        case lang::OpClearScreen:
        case lang::OpIntegrate:
        case lang::OpNull:
          end = n->next;
          return true;
        default:
          return false;
      }
    }
    return false;
  }

  // What laying out a statement changes, kept to be put back when the
  // statement goes to the interpreter after all.
  struct Saved {
    std::size_t code, slots, temporaries, constants, loops, nodes, calls, lists;
    std::vector<bool> read, written;
    std::size_t barrier, frameBase;
    int nesting;
  };

  StatementNode* Statement(StatementNode* const first, StatementNode* end, Region& region) {
    const Saved saved{p_.code.size(), p_.slots.size(), temporaries_.size(), constants_.size(), p_.loops.size(),
                      p_.nodes.size(), calls_.size(), p_.lists.size(), read_, written_, barrier_, frameBase_, nesting_};
    try {
      for (StatementNode* node = first; node != end;) node = Simple(node, region);
      if (stack_.size() != region.base) throw NotFlat{};
      return end;
    } catch (const NotFlat&) {
      p_.code.resize(saved.code);
      p_.slots.resize(saved.slots);
      p_.slotNames.resize(saved.slots);
      temporaries_.resize(saved.temporaries);
      constants_.resize(saved.constants);
      p_.loops.resize(saved.loops);
      p_.nodes.resize(saved.nodes);
      p_.lists.resize(saved.lists);
      calls_.resize(saved.calls);
      read_ = saved.read;
      written_ = saved.written;
      barrier_ = saved.barrier;
      frameBase_ = saved.frameBase;
      nesting_ = saved.nesting;
      stack_.resize(region.base);
      p_.interpreted.emplace_back(first, end);
      Emit(FlatOp::Interpret, 0, 0, 0, static_cast<std::uint16_t>(p_.interpreted.size() - 1));
      // What the interpreter wrote is loaded again after it.
      barrier_ = p_.code.size();
      return end;
    }
  }

  // The nodes of FOR loops' bodies: a statement there cannot be left to
  // the interpreter, which would find the loop's record at rest.
  std::vector<const StatementNode*> inLoops_;
  bool InLoop(const StatementNode* node) const { return std::find(inLoops_.begin(), inLoops_.end(), node) != inLoops_.end(); }

  void MarkLoopBodies(const StatementNode* node, std::vector<const StatementNode*>& seen) {
    for (; node; node = node->next) {
      if (std::find(seen.begin(), seen.end(), node) != seen.end()) return;
      seen.push_back(node);
      if (node->op == lang::OpFor) {
        std::vector<const StatementNode*> body{node};
        Reach(node->alt, body);
        inLoops_.insert(inLoops_.end(), body.begin() + 1, body.end());
      }
      if (node->alt) MarkLoopBodies(node->alt, seen);
    }
  }
  static void Reach(const StatementNode* node, std::vector<const StatementNode*>& seen) {
    for (; node; node = node->next) {
      if (std::find(seen.begin(), seen.end(), node) != seen.end()) return;
      seen.push_back(node);
      if (node->alt) Reach(node->alt, seen);
    }
  }

  // FOR with its limit and step on the stack. The first arrival takes them
  // (as the loop record would); the body's end comes back to the count.
  void For(StatementNode& node, Region& region) {
    const lang::LoopRecord* loop = node.loop;
    if (!loop || loop->variable <= lang::LoopNotEntered ||
        loop->variable - lang::LoopNotEntered > lang::MaxNames)
      throw NotFlat{};
    const std::uint8_t name = static_cast<std::uint8_t>(loop->variable - lang::LoopNotEntered);
    // A function's loop comes once for each call laid out.
    if (std::find(p_.loops.begin(), p_.loops.end(), loop) == p_.loops.end()) p_.loops.push_back(loop);
    const std::uint16_t stepValue = Pop();
    const std::uint16_t limitValue = Pop();
    if (stack_.size() != region.base) throw NotFlat{};
    const std::string& variableName = model_.names.names[name];
    const std::uint16_t step = NewSlot("STEP." + variableName);
    const std::uint16_t limit = NewSlot("LIMIT." + variableName);
    const std::uint16_t counter = Variable(name, true);
    Variable(name, false);
    Emit(FlatOp::Budget, 0);
    Emit(FlatOp::Copy, step, stepValue);
    Emit(FlatOp::Copy, limit, limitValue);
    Emit(FlatOp::ForStepZero, 0, step);
    const std::size_t toTest = Emit(FlatOp::Jump, 0);
    MarkLabel(&node, region);
    Emit(FlatOp::Budget, 0);
    // Counted without the overflow test in both evaluators.
    Emit(FlatOp::AddUnchecked, counter, counter, step);
    p_.code[toTest].target = Here();
    barrier_ = p_.code.size();
    JumpTo(Emit(FlatOp::ForTest, 0, counter, limit, step), node.next, region);
  }

  std::uint16_t Parameter(const StatementNode& node) {
    if (calls_.empty() || node.distance >= frameBase_) throw NotFlat{};
    return stack_[frameBase_ - node.distance - 1];
  }
  std::size_t frameBase_ = 0;  // the stack's depth at the body's call

  // One node of an expression; false for any other.
  bool ExpressionNode(StatementNode* node) {
    switch (node->op) {
      case lang::OpVariable:
        Push(Variable(node->name, false));
        return true;
      case lang::OpConstant:
        Push(Constant(node->value));
        return true;
      case lang::OpParameter:
        Push(Parameter(*node));
        return true;
      case lang::OpOperator:
        if (node->operatorCode == lang::TokAssign) return false;
        Operator(node->operatorCode);
        return true;
      case lang::OpFunction:
        if (node->function == lang::TokRandom) {
          const std::uint16_t t = Temporary();
          Emit(FlatOp::Random, t);
          Push(t);
        } else {
          Unary(FlatOp::Function, node->function);
        }
        return true;
      case lang::OpElement:
        Unary(FlatOp::Element, node->name);
        return true;
      case lang::OpTableFunction: {
        if (node->kind != lang::KindInterpolate) throw NotFlat{};
        const std::uint16_t order = Pop();
        const std::uint16_t x = Pop();
        const std::uint16_t t = Temporary();
        p_.nodes.push_back(node);
        Emit(FlatOp::Interpolate, t, x, order, static_cast<std::uint16_t>(p_.nodes.size() - 1));
        Push(t);
        return true;
      }
      case lang::OpCall:
        Call(*node);
        return true;
      default:
        return false;
    }
  }

  // A call of FUNC: its body laid out here, its parameters the slots of
  // the arguments below it on the stack.
  void Call(const StatementNode& node) {
    StatementNode* body = node.target;
    if (!body || std::find(calls_.begin(), calls_.end(), body) != calls_.end() ||
        calls_.size() >= static_cast<std::size_t>(MaxInlinedCalls))
      throw NotFlat{};
    Emit(FlatOp::Budget, 0);
    int paramCount = -1;
    for (const StatementNode* n = body; n; n = n->next)
      if (n->op == lang::OpReturn) {
        paramCount = n->paramCount;
        break;
      }
    if (paramCount < 0 || static_cast<std::size_t>(paramCount) > stack_.size()) throw NotFlat{};
    // What the body assigns must not reach a value the interpreter has
    // already pushed: one still in a variable's, a number's or a
    // parameter's slot is copied into its own depth's.
    std::vector<const StatementNode*> seen;
    if (MayAssign(body, seen)) {
      for (std::size_t d = 0; d < stack_.size(); ++d) {
        if (stack_[d] == TemporaryAt(d)) continue;
        const std::uint16_t t = TemporaryAt(d);
        Emit(FlatOp::Copy, t, stack_[d]);
        stack_[d] = t;
      }
    }
    const std::size_t frameBase = stack_.size();
    const std::size_t resultDepth = frameBase - static_cast<std::size_t>(paramCount);
    Region region;
    region.body = true;
    region.result = TemporaryAt(resultDepth);
    const std::size_t savedFrame = frameBase_;
    frameBase_ = frameBase;
    calls_.push_back(body);
    ++nesting_;
    p_.nesting = std::max(p_.nesting, nesting_);
    Compile(body, region);
    --nesting_;
    calls_.pop_back();
    frameBase_ = savedFrame;
    CloseRegion(region);
    stack_.resize(resultDepth);
    Push(region.result);
  }

  void Operator(std::uint8_t code) {
    if (code == lang::TokNegate) {
      const std::uint16_t a = Pop();
      Real6 value;
      // A negated number is a number: the step need not negate it again.
      if (IsConstant(a, value)) {
        Push(Constant(-value));
        return;
      }
      const std::uint16_t t = Temporary();
      Emit(FlatOp::Negate, t, a);
      Push(t);
      return;
    }
    if (code == lang::TokNot) {
      Unary(FlatOp::Not);
      return;
    }
    const std::uint16_t a = Pop();
    const std::uint16_t b = Pop();
    Real6 value;
    FlatOp op;
    std::uint16_t extra = 0;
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
      case lang::TokLess: op = FlatOp::Less; break;
      case lang::TokLessEqual: op = FlatOp::LessEqual; break;
      case lang::TokGreater: op = FlatOp::Greater; break;
      case lang::TokGreaterEqual: op = FlatOp::GreaterEqual; break;
      case lang::TokEqual: op = FlatOp::Equal; break;
      case lang::TokNotEqual: op = FlatOp::NotEqual; break;
      case lang::TokAnd: op = FlatOp::And; break;
      case lang::TokOr: op = FlatOp::Or; break;
      case lang::TokMod:
      case lang::TokDiv:
      case lang::TokPower:
        op = FlatOp::Operator;
        extra = code;
        break;
      default: throw NotFlat{};
    }
    const std::uint16_t t = Temporary();
    Emit(op, t, b, a, extra);
    Push(t);
  }

  // A derivative's value: its chain's result, in a slot.
  std::uint16_t Rate(StatementNode* chain) {
    if (!chain) throw NotFlat{};
    const std::size_t depth = stack_.size();
    // Not a single variable or number: the interpreter runs the chain a
    // level deeper.
    if (chain->next) p_.nesting = std::max(p_.nesting, nesting_ + 1);
    ++nesting_;
    for (StatementNode* node = chain; node; node = node->next)
      if (!ExpressionNode(node)) throw NotFlat{};
    --nesting_;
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

    // A pass over several variables with no rate between them is one
    // instruction: a dispatch a pass, not one a variable. Over two, the
    // loop's own work costs more than the dispatch it saves.
    if (entries.size() > 2) {
      const std::size_t at = List({});
      for (const Entry& e : entries) List({e.y0, e.value});
      Emit(FlatOp::Copies, 0, static_cast<std::uint16_t>(at), static_cast<std::uint16_t>(entries.size()));
    } else {
      for (const Entry& e : entries) Emit(FlatOp::Copy, e.y0, e.value);
    }
    auto increments = [&](Increment k) {
      for (const Entry& e : entries) Emit(FlatOp::Multiply, e.Work(k), h, Rate(e.derivative));
    };
    auto updates = [&](Increment k, bool half) {
      if (entries.size() > 2) {
        const std::size_t at = List({});
        for (const Entry& e : entries) List({e.value, e.y0, e.Work(k)});
        Emit(half ? FlatOp::HalfUpdates : FlatOp::Updates, 0, static_cast<std::uint16_t>(at),
             static_cast<std::uint16_t>(entries.size()));
        return;
      }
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
  // order (integration.h), one instruction a variable.
  void FinishWeighted(const std::vector<Entry>& entries, std::uint16_t h, const std::array<Real6, 4>& divisors) {
    std::array<std::uint16_t, 4> d{};
    for (std::size_t k = 0; k < d.size(); ++k) d[k] = Constant(divisors[k]);
    if (checking_) {
      // h / the last divisor does not change along the variables: made once.
      const std::uint16_t share = NewSlot("H/" + lang::DumpNode(model_, ConstantNode(divisors[3])));
      Emit(FlatOp::Divide, share, h, d[3]);
      for (const Entry& e : entries) {
        const std::uint16_t rate = Rate(e.derivative);
        const std::size_t at = List({e.k[K3], d[2], e.k[K2], d[1], e.k[K1], d[0]});
        Emit(FlatOp::WeightedChecking, e.k[K1], rate, share, static_cast<std::uint16_t>(at));
      }
    } else {
      for (const Entry& e : entries) {
        const std::uint16_t rate = Rate(e.derivative);
        const std::size_t at = List({e.k[K1], d[0], e.k[K2], d[1], e.k[K3], d[2], d[3]});
        Emit(FlatOp::WeightedPlain, e.k[K1], rate, h, static_cast<std::uint16_t>(at));
      }
    }
  }

  // Appends slots to the lists; where they begin.
  std::size_t List(std::initializer_list<std::uint16_t> slots) {
    const std::size_t at = p_.lists.size();
    p_.lists.insert(p_.lists.end(), slots);
    if (p_.lists.size() > 0xFFFF) throw NotFlat{};
    return at;
  }
};

// The checking evaluator refuses a result beyond ValueLimit, and each of its
// tests can only fail for a result at least this large (the exact result
// then lies within a rounding of ValueLimit or beyond). So the flat code
// only notes whether it made one so large: a step that came near the limit
// is made again by the interpreter, which applies the tests themselves.
constexpr double NearTheLimit = 0x1p125;

constexpr Real6 One = Real6::Exact(1);

Real6 Truth(bool value) { return value ? One : Real6(); }

// An operator or table function of the interpreter's own, on its stack:
// the flat code makes exactly its operations, and a code it reports fails
// the step.
template <class Apply>
[[gnu::always_inline]] inline bool ByInterpreter(ModelRun& run, Real6 b, Real6 a, Real6& result, Apply apply) {
  Push(run, b);
  Push(run, a);
  apply();
  if (*run.errorWord != 0) return false;
  result = Pop(run);
  return true;
}

// Where the compiler has labels as values, each instruction jumps straight
// to the next one's code (one indirect jump per instruction, each with a
// history of its own for the branch predictor); elsewhere one switch.
// Defining VIMRA_FLAT_THREADED as 0 picks the switch anywhere.
#ifndef VIMRA_FLAT_THREADED
#if defined(__GNUC__) || defined(__clang__)
#define VIMRA_FLAT_THREADED 1
#else
#define VIMRA_FLAT_THREADED 0
#endif
#endif
#if VIMRA_FLAT_THREADED
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#endif

// Where the interpreter takes over when the flat code finds a fault: the
// step's start, or the end of the last statement the interpreter made in
// the flat code's place, with what stood there.
struct Handover {
  StatementNode* resume = nullptr;
  bool committed = false;
  std::int64_t nodesLeft;
  std::uint32_t randomState;
  int depth;
  std::uint8_t faultCode;  // the interpreter's fault word there
};

enum class Outcome { Clean, Failed, Ended };

template <bool Checking>
Outcome Execute(const FlatProgram& program, Real6* s, ModelRun& run, Handover& handover) {
  // An or, not a maximum: its one cycle is all that a step's results wait
  // for one another here.
  bool near = false;
  auto put = [&](std::uint16_t target, Real6 result) {
    if (Checking) near |= std::fabs(result.ToDouble()) >= NearTheLimit;
    s[target] = result;
  };
  const FlatInstruction* const code = program.code.data();
  const std::uint16_t* const lists = program.lists.data();
  const FlatInstruction* i = code;
  // The last result of an arithmetic instruction: the next one may read it
  // here, without waiting for its store to reach the slot.
  Real6 acc;
#if VIMRA_FLAT_THREADED
  // In the order of FlatOp.
  static const void* const labels[] = {
      &&Add,    &&Subtract,     &&Multiply, &&Divide,      &&MultiplyExact, &&Negate,    &&Copy,       &&AddHalf,
      &&AddUnchecked, &&HalveExact, &&Less, &&LessEqual,   &&Greater,       &&GreaterEqual, &&Equal,   &&NotEqual,
      &&And,    &&Or,           &&Not,      &&Operator,    &&Function,      &&Random,    &&Element,    &&Interpolate,
      &&Jump,   &&JumpIfZero,   &&Budget,   &&ForStepZero, &&ForTest,       &&Interpret,
      &&AddL,   &&AddR,         &&SubtractL, &&SubtractR,  &&MultiplyL,     &&MultiplyR, &&DivideL,    &&DivideR,
      &&MultiplyExactL, &&NegateL, &&AddQuotient, &&Copies,   &&Updates,    &&HalfUpdates, &&WeightedChecking,
      &&WeightedPlain, &&AddProduct, &&MultiplyDifference, &&End,
  };
  static_assert(std::size(labels) == static_cast<std::size_t>(FlatOp::End) + 1);
#define CASE(name) name
#define NEXT goto* labels[static_cast<std::size_t>((++i)->op)]
#define GO(pc)                                      \
  do {                                              \
    i = code + (pc);                                \
    goto* labels[static_cast<std::size_t>(i->op)]; \
  } while (false)
  goto* labels[static_cast<std::size_t>(i->op)];
#else
#define CASE(name) case FlatOp::name
#define NEXT \
  ++i;       \
  continue
// A block, not a do-while: its continue is the dispatch loop's.
#define GO(pc)         \
  {                    \
    i = code + (pc);   \
    continue;          \
  }
  for (;;) {
    switch (i->op) {
#endif
  // Each operation in its three forms: both operands from the slots, or
  // one of them the register (the result of the instruction before, which
  // is in its slot too).
#define BINARY(name, b, a, result)      \
  CASE(name) : {                        \
    const Real6 b = s[i->left];         \
    const Real6 a = s[i->right];        \
    put(i->target, acc = (result));     \
  }                                     \
  NEXT;                                 \
  CASE(name##L) : {                     \
    const Real6 b = acc;                \
    const Real6 a = s[i->right];        \
    put(i->target, acc = (result));     \
  }                                     \
  NEXT;
  BINARY(Add, b, a, b + a)
  CASE(AddR) : put(i->target, acc = s[i->left] + acc);
  NEXT;
  BINARY(Subtract, b, a, b - a)
  CASE(SubtractR) : put(i->target, acc = s[i->left] - acc);
  NEXT;
  BINARY(Multiply, b, a, b * a)
  CASE(MultiplyR) : put(i->target, acc = s[i->left] * acc);
  NEXT;
  // A zero divisor is the fault trap's division fault, in both evaluators.
  BINARY(Divide, b, a, b / a)
  CASE(DivideR) : put(i->target, acc = s[i->left] / acc);
  NEXT;
  // One factor is a power of two: the product is exact either way.
  BINARY(MultiplyExact, b, a, platform::ScaleExact(b, a.ToDouble()))
  CASE(Negate) : s[i->target] = acc = -s[i->left];
  NEXT;
  CASE(NegateL) : s[i->target] = acc = -acc;
  NEXT;
  CASE(AddQuotient) : {
    const Real6 quotient = s[i->right] / s[i->extra];
    if (Checking) near |= std::fabs(quotient.ToDouble()) >= NearTheLimit;
    put(i->target, acc = s[i->left] + quotient);
  }
  NEXT;
  CASE(AddProduct) : {
    const Real6 product = s[i->right] * s[i->extra];
    if (Checking) near |= std::fabs(product.ToDouble()) >= NearTheLimit;
    put(i->target, acc = s[i->left] + product);
  }
  NEXT;
  CASE(MultiplyDifference) : {
    const Real6 difference = s[i->right] - s[i->extra];
    if (Checking) near |= std::fabs(difference.ToDouble()) >= NearTheLimit;
    put(i->target, acc = s[i->left] * difference);
  }
  NEXT;
#undef BINARY
  CASE(Copy) : s[i->target] = s[i->left];
  NEXT;
  CASE(Copies) : for (const std::uint16_t *l = lists + i->left, *end = l + 2 * i->right; l != end; l += 2) s[l[0]] = s[l[1]];
  NEXT;
  CASE(Updates) : for (const std::uint16_t *l = lists + i->left, *end = l + 3 * i->right; l != end; l += 3)
      put(l[0], s[l[1]] + s[l[2]]);
  NEXT;
  CASE(HalfUpdates) : for (const std::uint16_t *l = lists + i->left, *end = l + 3 * i->right; l != end; l += 3)
      put(l[0], s[l[1]] + platform::ScaleExact(s[l[2]], 0.5));
  NEXT;
  CASE(WeightedChecking) : {
    const std::uint16_t* l = lists + i->extra;
    Real6 sum = s[i->left] * s[i->right];
    near |= std::fabs(sum.ToDouble()) >= NearTheLimit;
    for (int k = 0; k < 3; ++k, l += 2) {
      const Real6 quotient = s[l[0]] / s[l[1]];
      sum = sum + quotient;
      near |= std::fabs(quotient.ToDouble()) >= NearTheLimit;
      near |= std::fabs(sum.ToDouble()) >= NearTheLimit;
    }
    s[i->target] = sum;
  }
  NEXT;
  CASE(WeightedPlain) : {
    const std::uint16_t* l = lists + i->extra;
    const Real6 part = s[i->left] * s[i->right] / s[l[6]];
    const Real6 sum = s[l[0]] / s[l[1]] + s[l[2]] / s[l[3]] + s[l[4]] / s[l[5]];
    s[i->target] = sum + part;
  }
  NEXT;
  CASE(AddHalf) : put(i->target, s[i->left] + platform::ScaleExact(s[i->right], 0.5));
  NEXT;
  CASE(AddUnchecked) : s[i->target] = s[i->left] + s[i->right];
  NEXT;
  CASE(HalveExact) : s[i->target] = platform::ScaleExact(s[i->left], 0.5);
  NEXT;
  CASE(Less) : s[i->target] = Truth(s[i->left] < s[i->right]);
  NEXT;
  CASE(LessEqual) : s[i->target] = Truth(s[i->left] <= s[i->right]);
  NEXT;
  CASE(Greater) : s[i->target] = Truth(s[i->left] > s[i->right]);
  NEXT;
  CASE(GreaterEqual) : s[i->target] = Truth(s[i->left] >= s[i->right]);
  NEXT;
  CASE(Equal) : s[i->target] = Truth(s[i->left] == s[i->right]);
  NEXT;
  CASE(NotEqual) : s[i->target] = Truth(!(s[i->left] == s[i->right]));
  NEXT;
  CASE(And) : s[i->target] = Truth(!s[i->right].IsZero() && !s[i->left].IsZero());
  NEXT;
  CASE(Or) : s[i->target] = Truth(!s[i->right].IsZero() || !s[i->left].IsZero());
  NEXT;
  CASE(Not) : s[i->target] = Truth(s[i->left].IsZero());
  NEXT;
  CASE(Operator)
      : if (!ByInterpreter(run, s[i->left], s[i->right], s[i->target],
                           [&] { ApplyOperator(run, static_cast<std::uint8_t>(i->extra), Checking); })) return Outcome::Failed;
  NEXT;
  CASE(Function) : if (!FunctionValue(run, static_cast<std::uint8_t>(i->extra), s[i->left], Checking, s[i->target])) return Outcome::Failed;
  NEXT;
  CASE(Random) : s[i->target] = platform::Random(run.model.randomState);
  NEXT;
  CASE(Element) : {
    const lang::TableDescriptor* table = run.model.tables[i->extra];
    const int k = table ? ClampIndex(s[i->left], table->size) : 0;
    s[i->target] = k >= 1 ? table->values[k - 1] : Real6();
  }
  NEXT;
  CASE(Interpolate)
      : if (!ByInterpreter(run, s[i->left], s[i->right], s[i->target],
                           [&] { ApplyTableFunction(run, *program.nodes[i->extra], Checking); })) return Outcome::Failed;
  NEXT;
  CASE(Jump) : GO(i->target);
  CASE(JumpIfZero) : if (s[i->left].IsZero()) GO(i->target);
  NEXT;
  // A loop that a fault has sent astray would turn until the budget ran
  // out: its turns end the step's flat run at once.
  CASE(Budget) : if (--run.nodesLeft < 0 || near || FaultCode != platform::NoFault) return Outcome::Failed;
  NEXT;
  CASE(ForStepZero) : if (s[i->left].IsZero()) return Outcome::Failed;
  NEXT;
  CASE(ForTest) : {
    const Real6 value = s[i->left];
    const Real6 limit = s[i->right];
    const Real6 step = s[i->extra];
    if ((step > Real6() && value > limit) || (step < Real6() && value < limit)) GO(i->target);
  }
  NEXT;
  CASE(Interpret) : {
    if (near || FaultCode != platform::NoFault) return Outcome::Failed;
    StepState& state = run.current;
    for (const std::uint8_t n : program.writes) state.values[n] = s[n];
    FaultCode = handover.faultCode;
    const auto& [first, end] = program.interpreted[i->extra];
    if (!RunListUntil(run, first, end, 0)) return Outcome::Ended;
    handover = Handover{end, true, run.nodesLeft, run.model.randomState, run.stack.depth, FaultCode};
    FaultCode = platform::NoFault;
    for (const std::uint8_t n : program.reads) s[n] = state.values[n];
  }
  NEXT;
  CASE(End) : return near ? Outcome::Failed : Outcome::Clean;
#if !VIMRA_FLAT_THREADED
      default:
        // Every instruction comes from the compiler above.
        return Outcome::Failed;
    }
  }
#endif
#undef CASE
#undef NEXT
#undef GO
}
#if VIMRA_FLAT_THREADED
#pragma GCC diagnostic pop
#endif

const char* OperatorText(FlatOp op) {
  switch (op) {
    case FlatOp::Add: return " + ";
    case FlatOp::Subtract: return " - ";
    case FlatOp::Multiply: return " * ";
    case FlatOp::Divide: return " / ";
    case FlatOp::MultiplyExact: return " *exact ";
    case FlatOp::AddUnchecked: return " +unchecked ";
    case FlatOp::Less: return " < ";
    case FlatOp::LessEqual: return " <= ";
    case FlatOp::Greater: return " > ";
    case FlatOp::GreaterEqual: return " >= ";
    case FlatOp::Equal: return " = ";
    case FlatOp::NotEqual: return " <> ";
    case FlatOp::And: return " AND ";
    case FlatOp::Or: return " OR ";
    default: return "";
  }
}

// The operations that leave their result in the register, and their
// forms that read it.
struct RegisterForms {
  FlatOp op, left, right;
};
constexpr std::array<RegisterForms, 9> RegisterOps{{
    {FlatOp::Add, FlatOp::AddL, FlatOp::AddR},
    {FlatOp::Subtract, FlatOp::SubtractL, FlatOp::SubtractR},
    {FlatOp::Multiply, FlatOp::MultiplyL, FlatOp::MultiplyR},
    {FlatOp::Divide, FlatOp::DivideL, FlatOp::DivideR},
    {FlatOp::MultiplyExact, FlatOp::MultiplyExactL, FlatOp::End},
    {FlatOp::Negate, FlatOp::NegateL, FlatOp::End},
    {FlatOp::AddQuotient, FlatOp::End, FlatOp::End},
    {FlatOp::AddProduct, FlatOp::End, FlatOp::End},
    {FlatOp::MultiplyDifference, FlatOp::End, FlatOp::End},
}};

// The operation an instruction makes, whichever operand form it takes.
FlatOp BaseOf(FlatOp op) {
  for (const RegisterForms& forms : RegisterOps)
    if (op == forms.op || op == forms.left || op == forms.right) return forms.op;
  return op;
}

bool IsJump(FlatOp op) { return op == FlatOp::Jump || op == FlatOp::JumpIfZero || op == FlatOp::ForTest; }

// The slots an instruction reads.
std::array<std::uint16_t, 3> ReadsOf(const FlatInstruction& i) {
  switch (i.op) {
    case FlatOp::Copy:
    case FlatOp::Negate:
    case FlatOp::HalveExact:
    case FlatOp::Not:
    case FlatOp::Function:
    case FlatOp::Element:
    case FlatOp::JumpIfZero:
    case FlatOp::ForStepZero:
      return {i.left, i.left, i.left};
    case FlatOp::ForTest:
    case FlatOp::AddQuotient:
    case FlatOp::AddProduct:
    case FlatOp::MultiplyDifference:
      return {i.left, i.right, i.extra};
    case FlatOp::WeightedChecking:
    case FlatOp::WeightedPlain:
      return {i.left, i.right, i.right};
    case FlatOp::Copies:
    case FlatOp::Updates:
    case FlatOp::HalfUpdates:
    case FlatOp::Random:
    case FlatOp::Jump:
    case FlatOp::Budget:
    case FlatOp::Interpret:
    case FlatOp::End:
      return {0xFFFF, 0xFFFF, 0xFFFF};
    default:
      return {i.left, i.right, i.right};
  }
}

// An operation whose result only the operation right after it reads is
// made inside that one: p := a / d, s := x + p becomes s := x + a / d, and
// so for x + a * b and x * (a - b), the common terms of sums of products
// and of a step length times a difference. Only where every read of p
// comes right after a write of it, so no other reader misses it; the
// result's operand order is the two operations' own.
struct Fusion {
  FlatOp first, second, fused;
};
constexpr std::array<Fusion, 3> Fusions{{
    {FlatOp::Divide, FlatOp::Add, FlatOp::AddQuotient},
    {FlatOp::Multiply, FlatOp::Add, FlatOp::AddProduct},
    {FlatOp::Subtract, FlatOp::Multiply, FlatOp::MultiplyDifference},
}};

void FusePairs(std::vector<FlatInstruction>& code, std::size_t slotCount, const std::vector<std::uint16_t>& lists) {
  std::vector<bool> landing(code.size() + 1);
  for (const FlatInstruction& i : code)
    if (IsJump(i.op)) landing[i.target] = true;
  // Whether every read of a slot is by the instruction right after one
  // that wrote it. Variables (slots 0..MaxNames) are read after the step.
  std::vector<bool> local(slotCount, true);
  for (std::size_t n = 0; n <= lang::MaxNames && n < slotCount; ++n) local[n] = false;
  for (const std::uint16_t slot : lists)
    if (slot < slotCount) local[slot] = false;
  for (std::size_t pc = 0; pc < code.size(); ++pc)
    for (const std::uint16_t slot : ReadsOf(code[pc])) {
      if (slot >= slotCount) continue;
      const bool rightAfter = pc > 0 && !landing[pc] && !IsJump(code[pc - 1].op) && code[pc - 1].op != FlatOp::Interpret &&
                              code[pc - 1].target == slot;
      if (!rightAfter) local[slot] = false;
    }
  std::vector<std::uint16_t> moved(code.size() + 1);
  std::vector<FlatInstruction> fused;
  for (std::size_t pc = 0; pc < code.size(); ++pc) {
    moved[pc] = static_cast<std::uint16_t>(fused.size());
    const FlatInstruction& i = code[pc];
    if (pc + 1 < code.size() && i.target < slotCount && local[i.target] && !landing[pc + 1]) {
      const FlatInstruction& next = code[pc + 1];
      const auto fusion = std::find_if(Fusions.begin(), Fusions.end(), [&](const Fusion& f) {
        return f.first == i.op && f.second == next.op;
      });
      if (fusion != Fusions.end() && next.right == i.target && next.left != i.target) {
        fused.push_back(FlatInstruction{fusion->fused, next.target, next.left, i.left, i.right});
        moved[++pc] = static_cast<std::uint16_t>(fused.size() - 1);
        continue;
      }
    }
    fused.push_back(i);
  }
  moved[code.size()] = static_cast<std::uint16_t>(fused.size());
  for (FlatInstruction& i : fused)
    if (IsJump(i.op)) i.target = moved[i.target];
  code = std::move(fused);
}

// An instruction whose operand the instruction before it has just made
// reads it from the register, unless a jump can land on it.
void TakeFromRegister(std::vector<FlatInstruction>& code) {
  std::vector<bool> landing(code.size() + 1);
  for (const FlatInstruction& i : code)
    if (i.op == FlatOp::Jump || i.op == FlatOp::JumpIfZero || i.op == FlatOp::ForTest) landing[i.target] = true;
  for (std::size_t pc = 1; pc < code.size(); ++pc) {
    const FlatOp before = code[pc - 1].op;
    const bool inRegister = std::any_of(RegisterOps.begin(), RegisterOps.end(), [&](const RegisterForms& f) {
      return before == f.op || before == f.left || before == f.right;
    });
    if (!inRegister || landing[pc]) continue;
    FlatInstruction& i = code[pc];
    const std::uint16_t made = code[pc - 1].target;
    for (const RegisterForms& forms : RegisterOps) {
      if (i.op != forms.op) continue;
      if (i.left == made && forms.left != FlatOp::End) i.op = forms.left;
      else if (i.right == made && forms.right != FlatOp::End) i.op = forms.right;
      break;
    }
  }
}

}  // namespace

bool CompileFlat(const lang::CompiledModel& model, StatementNode* chain, bool checking, std::uint8_t method,
                 bool methodForced, FlatProgram& program) {
  try {
    FlatCompiler compiler(model, checking, method, methodForced, program);
    compiler.Chain(chain);
    compiler.Finish();
    program.code.push_back(FlatInstruction{FlatOp::End, 0, 0, 0, 0});
    FusePairs(program.code, program.slots.size(), program.lists);
    TakeFromRegister(program.code);
    return true;
  } catch (const NotFlat&) {
    program = FlatProgram{};
    return false;
  }
}

std::string DumpFlat(const FlatProgram& program) {
  std::string text;
  const auto& name = program.slotNames;
  for (std::size_t pc = 0; pc < program.code.size(); ++pc) {
    FlatInstruction i = program.code[pc];
    if (i.op == FlatOp::End) break;
    i.op = BaseOf(i.op);
    const std::string to = std::to_string(i.target);
    switch (i.op) {
      case FlatOp::Jump: text += "GOTO " + to; break;
      case FlatOp::JumpIfZero: text += "IF " + name[i.left] + " = 0 GOTO " + to; break;
      case FlatOp::Budget: text += "BUDGET"; break;
      case FlatOp::Interpret: text += "INTERPRET " + std::to_string(i.extra); break;
      case FlatOp::ForStepZero: text += "IF " + name[i.left] + " = 0 FAIL"; break;
      case FlatOp::ForTest:
        text += "IF " + name[i.left] + " PAST " + name[i.right] + " BY " + name[i.extra] + " GOTO " + to;
        break;
      // Many assignments in one instruction: one line, so that the lines
      // stay the positions jumps name.
      case FlatOp::Copies:
        for (std::size_t k = 0; k < i.right; ++k) {
          const std::uint16_t* l = &program.lists[i.left + 2 * k];
          text += (k ? "; " : "") + name[l[0]] + " := " + name[l[1]];
        }
        break;
      case FlatOp::Updates:
      case FlatOp::HalfUpdates:
        for (std::size_t k = 0; k < i.right; ++k) {
          const std::uint16_t* l = &program.lists[i.left + 3 * k];
          text += (k ? "; " : "") + name[l[0]] + " := " + name[l[1]] + " + " + name[l[2]] +
                  (i.op == FlatOp::HalfUpdates ? " /exact 2" : "");
        }
        break;
      case FlatOp::WeightedChecking: {
        const std::uint16_t* l = &program.lists[i.extra];
        text += name[i.target] + " := " + name[i.left] + " * " + name[i.right];
        for (int k = 0; k < 3; ++k) text += " + " + name[l[2 * k]] + " / " + name[l[2 * k + 1]];
        break;
      }
      case FlatOp::WeightedPlain: {
        const std::uint16_t* l = &program.lists[i.extra];
        text += name[i.target] + " := ";
        for (int k = 0; k < 3; ++k) text += name[l[2 * k]] + " / " + name[l[2 * k + 1]] + " + ";
        text += "(" + name[i.left] + " * " + name[i.right] + " / " + name[l[6]] + ")";
        break;
      }
      default:
        text += name[i.target] + " := ";
        switch (i.op) {
          case FlatOp::Negate: text += "-" + name[i.left]; break;
          case FlatOp::Not: text += "NOT " + name[i.left]; break;
          case FlatOp::AddHalf: text += name[i.left] + " + " + name[i.right] + " /exact 2"; break;
          case FlatOp::Copy: text += name[i.left]; break;
          case FlatOp::HalveExact: text += name[i.left] + " /exact 2"; break;
          case FlatOp::Operator: text += name[i.left] + " OP" + std::to_string(i.extra) + " " + name[i.right]; break;
          case FlatOp::Function: text += "FUNCTION" + std::to_string(i.extra) + "(" + name[i.left] + ")"; break;
          case FlatOp::Random: text += "RANDOM"; break;
          case FlatOp::Element: text += name[i.extra] + "[" + name[i.left] + "]"; break;
          case FlatOp::Interpolate: text += "INTERPOLATE(" + name[i.left] + ", " + name[i.right] + ")"; break;
          case FlatOp::AddQuotient: text += name[i.left] + " + " + name[i.right] + " / " + name[i.extra]; break;
          case FlatOp::AddProduct: text += name[i.left] + " + " + name[i.right] + " * " + name[i.extra]; break;
          case FlatOp::MultiplyDifference:
            text += name[i.left] + " * (" + name[i.right] + " - " + name[i.extra] + ")";
            break;
          default: text += name[i.left] + OperatorText(i.op) + name[i.right]; break;
        }
    }
    // Jumps make the positions matter: a listing with any names them.
    text += '\n';
  }
  return text;
}

namespace {

// Makes the step with the program on the run's current values; false,
// with nothing changed, when a fault happened before anything was left to
// the interpreter, and the whole step must be made by it. Here, beside its
// one caller, so that it is made in place: a step's own cost is part of
// every step.
[[gnu::always_inline]] inline bool RunFlat(ModelRun& run, FlatProgram& program) {
  Real6* s = program.slots.data();
  StepState& state = run.current;
  for (const std::uint8_t n : program.reads) s[n] = state.values[n];
  // What the flat code changes besides its slots, put back when the
  // interpreter takes over.
  Handover handover{nullptr, false, run.nodesLeft, run.model.randomState, run.stack.depth, FaultCode};
  FaultCode = platform::NoFault;
  Outcome outcome = program.checking ? Execute<true>(program, s, run, handover) : Execute<false>(program, s, run, handover);
  if (outcome == Outcome::Ended) return true;
  if (outcome == Outcome::Clean && FaultCode != platform::NoFault) outcome = Outcome::Failed;
  FaultCode = handover.faultCode;
  if (outcome == Outcome::Failed) {
    run.nodesLeft = handover.nodesLeft;
    run.model.randomState = handover.randomState;
    run.stack.depth = handover.depth;
    *run.errorWord = 0;
    if (!handover.committed) return false;
    RunList(run, handover.resume, 0);
    return true;
  }
  for (const std::uint8_t n : program.writes) state.values[n] = s[n];
  state.SetRunState(Running);
  return true;
}

}  // namespace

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
  // The loops the flat code counts start from their records' rest, as the
  // interpreter's would.
  const bool loopsAtRest = std::all_of(flat.loops.begin(), flat.loops.end(),
                                       [](const lang::LoopRecord* loop) { return loop->variable > lang::LoopNotEntered; });
  if (run.flatCodeAllowed && run.flatUsable && clean && program && run.stack.depth + flat.stackDepth <= StackSize &&
      run.runDepth + flat.nesting < MaxRunDepth && loopsAtRest && RunFlat(run, flat))
    return;
  RunList(run, program, 0);
}

}  // namespace vimra::engine
