// The flat code: a model's chain compiled once into three-address
// instructions over an array of slots, so that a step runs without the
// operand stack, the node dispatch or the lists of the integration.
//
// It holds the operators, the built-in functions, table elements,
// INTERPOLATE, calls of FUNC (each call's body laid out in place), IF and
// ELSE, WHILE, REPEAT and FOR as jumps, and EULER, RK2 and RK4. Any other
// assignment or command (a table written, FIT, COEFF, an event, STOP, a
// recursive call) is made by the interpreter in its place, unless it lies
// in a FOR loop or a function, where the whole chain is interpreted; so is
// a chain that sets the method. The flat code makes exactly the operations
// the interpreter makes, in the same order, and spends the node budget as
// it does, so every value comes out the same. It does not stop at a fault:
// it notes that one may have happened (any arithmetic fault, a run-time
// code, the budget spent, or for the checking evaluator a result near its
// limit) and the step is then made by the interpreter from where it last
// stood untouched: the start, or the end of the last statement it made
// itself. The interpreter then reports the node and the code as always.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lang/nodes.h"
#include "platform/real6.h"

namespace vimra::lang {
struct CompiledModel;
}

namespace vimra::engine {

struct ModelRun;

enum class FlatOp : std::uint8_t {
  Add,       // the operators: the checking evaluator tests them
  Subtract,
  Multiply,
  Divide,
  MultiplyExact,  // by a power of two, or divided by one: no rounding
  Negate,
  Copy,
  AddHalf,        // left + right / 2: an integration's step to its middle
  AddUnchecked,   // the integration's own work on its independent variable, FOR's count
  HalveExact,     // the integration's halves, never tested
  Less,           // the comparisons and logic: 1 or 0, never a fault
  LessEqual,
  Greater,
  GreaterEqual,
  Equal,
  NotEqual,
  And,
  Or,
  Not,
  Operator,       // MOD, DIV and ^ by the interpreter's own operator (extra: the token)
  Function,       // a built-in function of left (extra: the token)
  Random,
  Element,        // table extra's element at index left
  Interpolate,    // INTERPOLATE of left in order right (extra: the node's number)
  Jump,           // to target
  JumpIfZero,     // to target when left is 0
  Budget,         // a loop turn or a call spent
  ForStepZero,    // FOR's step left is 0: the run-time code
  ForTest,        // FOR's end: counter left past limit right by step extra jumps to target
  Interpret,      // a statement the flat code does not hold, by the interpreter (extra: its number)
  // The same operations with one operand the result of the instruction
  // before, taken from a register rather than through memory: L the left
  // one, R the right one.
  AddL,
  AddR,
  SubtractL,
  SubtractR,
  MultiplyL,
  MultiplyR,
  DivideL,
  DivideR,
  MultiplyExactL,
  NegateL,
  AddQuotient,    // left + right / extra, the quotient in no slot: a weighted sum's term
  // An integration's pass over its variables in one instruction, each
  // variable in turn as single instructions would make them; the slots of
  // its right variables are in lists from left on.
  Copies,         // (to, from) pairs: the start values
  Updates,        // (value, start, increment): value := start + increment
  HalfUpdates,    // the same with half the increment
  // RK4's weighted sum of one variable into K1 (target), the last rate
  // left times right; its other slots in lists from extra on. In the
  // checking evaluator's order: ((rate * share + K3 / D2) + K2 / D1) + K1 / D0
  // over (K3, D2, K2, D1, K1, D0); in the plain one's:
  // ((K1 / D0 + K2 / D1) + K3 / D2) + rate * h / D3 over (K1, D0, K2, D1, K3, D2, D3).
  WeightedChecking,
  WeightedPlain,
  AddProduct,          // left + right * extra, the product in no slot
  MultiplyDifference,  // left * (right - extra), the difference in no slot
  End,
};

struct FlatInstruction {
  FlatOp op;
  std::uint16_t target;
  std::uint16_t left;
  std::uint16_t right;
  std::uint16_t extra;
};

// Slots 0..MaxNames are the variables; constants, the integration's work
// values and temporaries follow.
struct FlatProgram {
  bool checking = false;
  std::uint8_t method = 0;  // the flags' method the code was made for
  bool methodForced = false;  // for every integration, whatever its keyword
  std::vector<FlatInstruction> code;
  std::vector<platform::Real6> slots;  // the constants in place, the rest work space
  std::vector<std::uint8_t> reads;   // variables loaded before a step
  std::vector<std::uint8_t> writes;  // variables stored after it
  int stackDepth = 0;  // the deepest the interpreter's stack goes on the chain
  int nesting = 0;     // the deepest the interpreter's runs of chains nest below the chain's own
  std::vector<lang::StatementNode*> nodes;  // INTERPOLATE's nodes (their caches)
  // The statements left to the interpreter: their first node and the node after them.
  std::vector<std::pair<lang::StatementNode*, lang::StatementNode*>> interpreted;
  std::vector<const lang::LoopRecord*> loops;  // FOR's records, which the flat code leaves alone
  std::vector<std::uint16_t> lists;  // the slots of the instructions that take many
  std::vector<std::string> slotNames;  // for the listing

};

// The flat code of a chain for one evaluator and integration method; false
// when the chain holds anything the flat code does not.
bool CompileFlat(const lang::CompiledModel& model, lang::StatementNode* chain, bool checking, std::uint8_t method,
                 bool methodForced, FlatProgram& program);

// One instruction a line: "X := V + t2", "K1.V := DT * t0", ...
std::string DumpFlat(const FlatProgram& program);

// The model program's step: flat when it can be (and the run allows it),
// else interpreted.
void RunModelProgram(ModelRun& run);
// Forgets the flat code of the model compiled before.
void ForgetFlatCode(ModelRun& run);

}  // namespace vimra::engine
