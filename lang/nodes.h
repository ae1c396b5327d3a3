// The compiled model: chains of statement nodes on the heap and the records
// hanging from them. The compiler writes exactly this and the engine reads
// exactly this.
//
// Expressions are postfix: operands first, then the operator. After a node
// the engine goes on with next, except that the four conditional nodes
// (FOR, WHILE, UNTIL, IF) go on with alt when they decide for their other
// branch. An assignment operator runs together with the target node that
// follows it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

#include "lang/compile_context.h"
#include "lang/integration_method.h"
#include "platform/heap.h"
#include "platform/real6.h"

namespace vimra::lang {

enum Opcode : std::uint8_t {
  OpOperator = 0,
  OpVariable = 1,
  OpElement = 2,
  OpConstant = 3,
  OpFunction = 4,
  OpCall = 5,
  OpParameter = 6,
  OpReturn = 7,
  OpFor = 8,
  OpWhile = 9,
  OpUntil = 10,
  OpIf = 11,
  OpEvent = 12,
  OpIntegrate = 13,
  OpSetMethod = 14,
  OpRange = 15,
  OpTableFunction = 16,
  OpNull = 17,
  OpStop = 18,
  OpClearScreen = 19,
};

enum TableFunctionKind : std::uint8_t {
  KindInterpolate = 0,
  KindFit = 1,
  KindCoeffAll = 2,  // COEFF(TX, TY, n): all coefficients into a table
  KindCoeffOne = 3,  // COEFF(TX, TY, n, k): coefficient k
};

inline constexpr int LoopNotEntered = 35;  // added to a loop record's variable

struct LoopRecord {
  std::uint8_t variable = 0;  // name number, + 35 while the loop is not running
  platform::Real6 step;
  platform::Real6 limit;
};

struct StatementNode;

struct DerivativeEntry {
  std::uint8_t variable = 0;
  StatementNode* derivative = nullptr;
  DerivativeEntry* next = nullptr;
};

struct RangeRecord {
  std::uint8_t variable = 0;
  platform::Real6 lo;
  platform::Real6 hi;
  RangeRecord* next = nullptr;
};

struct CoefficientCache {
  std::array<platform::Real6, 4> coefficients;
};

struct IntegrationCell {
  std::array<platform::Real6, 4> work;
  IntegrationCell* next = nullptr;
};

struct LoopSaveCell {
  LoopRecord copy;
  LoopSaveCell* next = nullptr;
};

// Every field belongs to the opcodes named beside it; the others stay 0.
struct StatementNode {
  Opcode op = OpNull;
  std::uint8_t operatorCode = 0;  // OpOperator: the operator's token code
  std::uint8_t name = 0;          // OpVariable, OpElement: name number
  std::uint8_t function = 0;      // OpFunction: token code 56..71
  std::uint8_t method = 0;        // OpIntegrate: token 72..75; OpSetMethod: 0, 16, 32
  std::uint8_t independent = 0;   // OpIntegrate
  std::uint8_t stepLength = 0;    // OpIntegrate
  std::uint8_t xTable = 0;        // OpTableFunction
  std::uint8_t yTable = 0;        // OpTableFunction
  std::uint8_t kind = 0;          // OpTableFunction: TableFunctionKind
  std::uint8_t cachedOrder = 0;   // OpTableFunction kinds 1-3, the engine's
  std::uint16_t distance = 0;     // OpParameter: paramCount - position
  std::uint16_t paramCount = 0;   // OpReturn
  std::uint16_t event = 0;        // OpEvent: 1..9
  platform::Real6 value;          // OpConstant
  StatementNode* target = nullptr;         // OpCall: the function's first node
  LoopRecord* loop = nullptr;              // OpFor
  DerivativeEntry* derivatives = nullptr;  // OpIntegrate
  RangeRecord* range = nullptr;            // OpRange
  std::uint16_t* indexCache = nullptr;     // OpTableFunction kind 0, the engine's
  CoefficientCache* coefficients = nullptr;  // OpTableFunction kinds 1-3
  StatementNode* alt = nullptr;            // OpFor, OpWhile, OpUntil, OpIf
  StatementNode* next = nullptr;
};

// --- the roots of a compiled model, valid until the next compilation --------

struct ModelRoots {
  StatementNode* ValuesProgram = nullptr;
  StatementNode* ModelProgram = nullptr;
  StatementNode* SweepLoop = nullptr;  // a FOR that runs to the end of VÆRDIER
  std::array<StatementNode*, 10> EventChains{};  // 1..9
  RangeRecord* RangeList = nullptr;      // newest first
  RangeRecord* RangeListCopy = nullptr;  // the same, for the engine to save into
  // The first cell is made once and lives below every compilation.
  IntegrationCell* IntegrationCells = nullptr;
  LoopSaveCell* EventSaveLoops = nullptr;
  LoopSaveCell* ViewSaveLoops = nullptr;
  LoopSaveCell* HistoryEndLoops = nullptr;
};

inline constexpr double RangeOpenEnd = 8.5E37;

// --- building chains ---------------------------------------------------------
//
// Each appends one node behind the tail of the text being compiled and makes
// it the new tail. A full heap abandons the text.

StatementNode* EmitNode(CompileContext& ctx, Opcode op);
StatementNode* EmitOperator(CompileContext& ctx, std::uint8_t operatorCode);
// A name in an expression or as a target: a parameter of the function being
// compiled, or the name's variable (a new name becomes a plain variable).
StatementNode* EmitName(CompileContext& ctx, std::string_view name);
// A number text; a text that does not convert is reported at the token.
StatementNode* EmitConstant(CompileContext& ctx, std::string_view text);
StatementNode* EmitConstantValue(CompileContext& ctx, platform::Real6 value);
StatementNode* EmitFunction(CompileContext& ctx, std::uint8_t function);
StatementNode* EmitIntegrate(CompileContext& ctx);
StatementNode* EmitSetMethod(CompileContext& ctx, std::uint8_t methodToken);
StatementNode* EmitTableFunction(CompileContext& ctx, std::uint8_t kind, std::uint8_t xTable, std::uint8_t yTable);
StatementNode* EmitRange(CompileContext& ctx);
StatementNode* EmitFor(CompileContext& ctx, std::string_view variable);
StatementNode* EmitReturn(CompileContext& ctx);
StatementNode* EmitEvent(CompileContext& ctx, int event);

// size bytes of the model's arena, zeroed; a full heap abandons the text.
void* NewBlock(CompileContext& ctx, std::size_t size);

// Any other record of the compiled model, zeroed; a full heap abandons the text.
template <class T>
T* NewRecord(CompileContext& ctx) {
  static_assert(std::is_trivially_destructible_v<T>, "heap records are released, never destroyed");
  return new (NewBlock(ctx, sizeof(T))) T{};
}

enum class BlockKind { For, While, Then, Event, Func };

// Ends a block that began after node x: its nodes become reachable through
// x's alt (or the event table), and the chain goes on from x. Answers the
// block's last node.
StatementNode* CloseBlock(CompileContext& ctx, BlockKind kind, StatementNode* x, int event = 0);

// The ends of THEN parts (CompiledModel::ifFixups), finished when both
// texts are compiled: each then leads to the statement after its IF.
void ApplyIfFixups(std::vector<StatementNode*>& fixups);

}  // namespace vimra::lang
