/*
 * Builds the chains of statement nodes. The emitters append at ctx.tail and move the tail along,
 * so the order of the calls is the order in which the nodes follow each other. CloseBlock takes a
 * finished block out of that chain and sets the tail back to the node before it. The ends of THEN
 * parts wait in a list shared by both texts, since the node they lead to is not known yet;
 * ApplyIfFixups joins them at the end.
 */
#include "lang/nodes.h"

#include <vector>

#include "lang/names.h"

namespace vimra::lang {

CompiledModel Roots;

namespace {
std::vector<StatementNode*> ifFixups;
}  // namespace

StatementNode* EmitNode(CompileContext& ctx, Opcode op) {
  StatementNode* node = NewRecord<StatementNode>();
  node->op = op;
  ctx.tail->next = node;
  ctx.tail = node;
  return node;
}

StatementNode* EmitOperator(CompileContext& ctx, std::uint8_t operatorCode) {
  StatementNode* node = EmitNode(ctx, OpOperator);
  node->operatorCode = operatorCode;
  return node;
}

StatementNode* EmitName(CompileContext& ctx, std::string_view name) {
  // A parameter hides a global name. distance counts back from the last parameter: of three, the
  // first gets 3 - 1 = 2 and the last 0.
  const int position = FindLocal(name);
  if (position > 0) {
    StatementNode* node = EmitNode(ctx, OpParameter);
    node->distance = static_cast<std::uint16_t>(ctx.paramCount - position);
    return node;
  }
  const std::uint8_t number = DeclareName(ctx, name, KindOf(FindName(name)));
  StatementNode* node = EmitNode(ctx, OpVariable);
  node->name = number;
  return node;
}

StatementNode* EmitConstant(CompileContext& ctx, std::string_view text) {
  StatementNode* node = EmitNode(ctx, OpConstant);
  // The node is already in the chain, so a bad constant still leaves an operand and compilation
  // can go on.
  if (!platform::TextToReal(text, node->value)) ReportError(ctx, "Fejl i konstant.", true);
  return node;
}

StatementNode* EmitConstantValue(CompileContext& ctx, platform::Real6 value) {
  StatementNode* node = EmitNode(ctx, OpConstant);
  node->value = value;
  return node;
}

StatementNode* EmitFunction(CompileContext& ctx, std::uint8_t function) {
  StatementNode* node = EmitNode(ctx, OpFunction);
  node->function = function;
  return node;
}

StatementNode* EmitIntegrate(CompileContext& ctx) {
  StatementNode* node = EmitNode(ctx, OpIntegrate);
  node->derivatives = NewRecord<DerivativeEntry>();
  return node;
}

StatementNode* EmitSetMethod(CompileContext& ctx, std::uint8_t methodToken) {
  StatementNode* node = EmitNode(ctx, OpSetMethod);
  node->method = methodToken == TokRk4 ? MethodRk4 : methodToken == TokRk2 ? MethodRk2 : MethodEuler;
  return node;
}

StatementNode* EmitTableFunction(CompileContext& ctx, std::uint8_t kind, std::uint8_t xTable, std::uint8_t yTable) {
  StatementNode* node = EmitNode(ctx, OpTableFunction);
  node->kind = kind;
  node->xTable = xTable;
  node->yTable = yTable;
  if (kind != KindInterpolate) node->coefficients = NewRecord<CoefficientCache>();
  return node;
}

StatementNode* EmitRange(CompileContext& ctx) {
  StatementNode* node = EmitNode(ctx, OpRange);
  // The record must already head RangeList; CompileRange links it before it parses the bounds.
  node->range = Roots.RangeList;
  return node;
}

StatementNode* EmitFor(CompileContext& ctx, std::string_view variable) {
  LoopRecord* loop = NewRecord<LoopRecord>();
  // The offset marks the loop as not running: name 4 is stored as 39.
  loop->variable = static_cast<std::uint8_t>(FindName(variable) + LoopNotEntered);
  StatementNode* node = EmitNode(ctx, OpFor);
  node->loop = loop;
  return node;
}

StatementNode* EmitReturn(CompileContext& ctx) {
  StatementNode* node = EmitNode(ctx, OpReturn);
  node->paramCount = ctx.paramCount;
  return node;
}

StatementNode* EmitEvent(CompileContext& ctx, int event) {
  StatementNode* node = EmitNode(ctx, OpEvent);
  node->event = static_cast<std::uint16_t>(event);
  return node;
}

StatementNode* CloseBlock(CompileContext& ctx, BlockKind kind, StatementNode* x, int event) {
  StatementNode* last = ctx.tail;
  switch (kind) {
    case BlockKind::For:
      x->alt = x->next;
      // The body leads back to the FOR node, except in the sweep loop, whose chain simply ends.
      if (x != Roots.SweepLoop) last->next = x;
      break;
    case BlockKind::While:
    case BlockKind::Then:
      x->alt = x->next;
      break;
    case BlockKind::Event:
      Roots.EventChains[static_cast<std::size_t>(event)] = x->next;
      break;
    case BlockKind::Func:
      break;
  }
  if (kind == BlockKind::Then) ifFixups.push_back(last);
  // The next node emitted now follows x and not the block. For a function this cut is all that
  // happens; its body stays reachable through the function table.
  x->next = nullptr;
  ctx.tail = x;
  return last;
}

void ClearIfFixups() { ifFixups.clear(); }

void ApplyIfFixups() {
  // Newest first: an outer IF closes after the IFs inside it, and its fix-up
  // must move an inner IF node's next before the inner fix-ups read it.
  for (auto it = ifFixups.rbegin(); it != ifFixups.rend(); ++it) {
    StatementNode* last = *it;
    // last->next is the end of the ELSE part, or the IF node without one; one step further lies
    // what follows the IF. It is still null when the ELSE part was abandoned.
    if (last->next) last->next = last->next->next;
  }
  ifFixups.clear();
}

}  // namespace vimra::lang
