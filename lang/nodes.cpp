/*
 * Builds a model's statement chains by appending at the shared ctx.tail. A block is first compiled
 * as a straight continuation of the chain; CloseBlock then detaches it from the node it began
 * after and moves the tail back there. A THEN part cannot get its exit at that moment, as the
 * statement after the IF is not yet emitted, so its last node is collected and ApplyIfFixups
 * redirects it later.
 */
#include "lang/nodes.h"

#include <vector>

#include "lang/compiled_model.h"
#include "lang/names.h"

namespace vimra::lang {

void* NewBlock(CompileContext& ctx, std::size_t size) {
  void* block = platform::HeapAlloc(ctx.model->arena, size);
  if (!block) throw CompileAbort{OutOfMemory};
  return block;
}

StatementNode* EmitNode(CompileContext& ctx, Opcode op) {
  StatementNode* node = NewRecord<StatementNode>(ctx);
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
  const NameTableRecord& names = ctx.model->names;
  const int position = FindLocal(names, name);
  if (position > 0) {
    StatementNode* node = EmitNode(ctx, OpParameter);
    // With three parameters the first gets distance 2 and the last 0, so ctx.paramCount must
    // already hold the full count.
    node->distance = static_cast<std::uint16_t>(ctx.paramCount - position);
    return node;
  }
  if (ctx.namesFixed && FindName(names, name) == 0) {
    ReportError(ctx, "Ukendt variabel.", true);
    return EmitConstantValue(ctx, platform::Real6());
  }
  // An existing name is declared with its own kind, so a table name passes without an error; a new
  // name looks up number 0, whose kind is plain.
  const std::uint8_t number = DeclareName(ctx, name, KindOf(names, FindName(names, name)));
  StatementNode* node = EmitNode(ctx, OpVariable);
  node->name = number;
  return node;
}

StatementNode* EmitConstant(CompileContext& ctx, std::string_view text) {
  StatementNode* node = EmitNode(ctx, OpConstant);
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
  node->derivatives = NewRecord<DerivativeEntry>(ctx);
  return node;
}

StatementNode* EmitSetMethod(CompileContext& ctx, std::uint8_t methodToken) {
  StatementNode* node = EmitNode(ctx, OpSetMethod);
  node->method = EntryOf(MethodOfKeyword(methodToken).value_or(IntegrationMethod::Euler)).flags;
  return node;
}

StatementNode* EmitTableFunction(CompileContext& ctx, std::uint8_t kind, std::uint8_t xTable, std::uint8_t yTable) {
  StatementNode* node = EmitNode(ctx, OpTableFunction);
  node->kind = kind;
  node->xTable = xTable;
  node->yTable = yTable;
  if (kind != KindInterpolate) node->coefficients = NewRecord<CoefficientCache>(ctx);
  return node;
}

StatementNode* EmitRange(CompileContext& ctx) {
  StatementNode* node = EmitNode(ctx, OpRange);
  // Takes the head of the list, so the range's record must be linked in before this call.
  node->range = ctx.model->roots.RangeList;
  return node;
}

StatementNode* EmitFor(CompileContext& ctx, std::string_view variable) {
  LoopRecord* loop = NewRecord<LoopRecord>(ctx);
  // Name number 3 is stored as 38. The variable must be declared beforehand, since an unknown name
  // would be stored as a bare 35.
  loop->variable = static_cast<std::uint8_t>(FindName(ctx.model->names, variable) + LoopNotEntered);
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
  ModelRoots& roots = ctx.model->roots;
  switch (kind) {
    case BlockKind::For:
      x->alt = x->next;
      // The body's end leads back to the FOR node, except in the sweep loop, whose last node is
      // left without a successor.
      if (x != roots.SweepLoop) last->next = x;
      break;
    case BlockKind::While:
    case BlockKind::Then:
      x->alt = x->next;
      break;
    case BlockKind::Event:
      roots.EventChains[static_cast<std::size_t>(event)] = x->next;
      break;
    case BlockKind::Func:
      break;
  }
  if (kind == BlockKind::Then) ctx.model->ifFixups.push_back(last);
  x->next = nullptr;
  ctx.tail = x;
  return last;
}

void ApplyIfFixups(std::vector<StatementNode*>& ifFixups) {
  // Newest first: an outer IF closes after the IFs inside it, and its fix-up
  // must move an inner IF node's next before the inner fix-ups read it.
  for (auto it = ifFixups.rbegin(); it != ifFixups.rend(); ++it) {
    StatementNode* last = *it;
    if (last->next) last->next = last->next->next;
  }
  ifFixups.clear();
}

}  // namespace vimra::lang
