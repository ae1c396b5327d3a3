/*
 * Turns a compiled model back into readable text and changes nothing in it. DumpModel prints the
 * model's chains through DumpChain, which numbers the nodes of a chain and has DumpNode write each
 * one. DumpNode and DumpPostfix call each other, because an integration node carries derivative
 * chains of its own that are printed inside its line. Names and functions are looked up in the
 * model passed in, so it must be the one the nodes were compiled into.
 */
#include "lang/dump.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <vector>

#include "lang/compiled_model.h"
#include "lang/lexer.h"
#include "lang/names.h"

namespace vimra::lang {

namespace {

// Name numbers start at 1, so 0 stands for no name. Such a number, or one past MaxNames, prints as
// itself (#0), and the name table is not read outside its range.
std::string NameOf(const CompiledModel& model, std::uint8_t number) {
  if (number == 0 || number > MaxNames) return "#" + std::to_string(number);
  return model.names.names[number];
}

std::string OperatorText(std::uint8_t code) {
  switch (code) {
    case TokMinus: return "-";
    case TokPlus: return "+";
    case TokSlash: return "/";
    case TokStar: return "*";
    case TokPower: return "^";
    case TokEqual: return "=";
    case TokGreater: return ">";
    case TokGreaterEqual: return ">=";
    case TokLess: return "<";
    case TokLessEqual: return "<=";
    case TokNotEqual: return "<>";
    case TokAssign: return ":=";
    case TokNegate: return "NEG";
    case TokMod: return "MOD";
    case TokDiv: return "DIV";
    case TokAnd: return "AND";
    case TokOr: return "OR";
    case TokNot: return "NOT";
    default: return "OP" + std::to_string(code);
  }
}

std::string FunctionText(std::uint8_t code) {
  // The code less TokSin is the index, so the names must stand in the order of the token codes
  // from TokSin to TokRk4. A row of 10 just holds INTEGRATE with its closing zero.
  static constexpr char names[][10] = {"SIN", "COS", "TAN",   "ATN",  "LN",    "LOG",  "EXP",  "SQR",
                                          "ABS", "INT", "ROUND", "FRAK", "FAK",   "SIZE", "RANDOM", "SGN",
                                          "INTEGRATE", "EULER", "RK2", "RK4"};
  if (code >= TokSin && code <= TokRk4) return names[code - TokSin];
  return "FN" + std::to_string(code);
}

std::string NumberText(platform::Real6 value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.12g", value.ToDouble());
  return text;
}

std::string FunctionNameOf(const CompiledModel& model, const StatementNode* entry) {
  const FunctionTableRecord& functions = model.functions;
  // A call node holds only the address of the function's first node, so the name is found by
  // comparing addresses. Entries count from 1.
  for (int i = 1; i <= functions.count; ++i)
    if (functions.entries[static_cast<std::size_t>(i)].entry == entry) return functions.entries[static_cast<std::size_t>(i)].name;
  return "?";
}

}  // namespace

std::string DumpNode(const CompiledModel& model, const StatementNode& node) {
  switch (node.op) {
    case OpOperator: return OperatorText(node.operatorCode);
    case OpVariable: return NameOf(model, node.name);
    case OpElement: return NameOf(model, node.name) + "[]";
    case OpConstant: return NumberText(node.value);
    case OpFunction: return FunctionText(node.function);
    case OpCall: return "CALL " + FunctionNameOf(model, node.target);
    case OpParameter: return "PARAM " + std::to_string(node.distance);
    case OpReturn: return "RETURN " + std::to_string(node.paramCount);
    case OpFor: {
      // The loop record's variable carries LoopNotEntered on top of the name number; taking it off
      // gives the name. A node without a loop record prints as FOR #0.
      const int variable = node.loop ? node.loop->variable - LoopNotEntered : 0;
      return "FOR " + NameOf(model, static_cast<std::uint8_t>(variable));
    }
    case OpWhile: return "WHILE";
    case OpUntil: return "UNTIL";
    case OpIf: return "IF";
    case OpEvent: return "H" + std::to_string(node.event);
    case OpIntegrate: {
      // Here method is the keyword's token, as ParseIntegrationCall stores it, so FunctionText can
      // name it. An OpSetMethod node holds the flag value instead. A step length of 0 prints as a
      // dash.
      std::string text = FunctionText(node.method) + " " + NameOf(model, node.independent) + " " +
                         (node.stepLength ? NameOf(model, node.stepLength) : std::string("-"));
      for (const DerivativeEntry* d = node.derivatives; d; d = d->next)
        text += " [" + NameOf(model, d->variable) + ": " + DumpPostfix(model, d->derivative) + "]";
      return text;
    }
    case OpSetMethod:
      return std::string("METHOD ") + (node.method == MethodRk4 ? "RK4" : node.method == MethodRk2 ? "RK2" : "EULER");
    case OpRange: return "RANGE " + (node.range ? NameOf(model, node.range->variable) : std::string("?"));
    case OpTableFunction: {
      static constexpr char kinds[][12] = {"INTERPOLATE", "FIT", "COEFF", "COEFF4"};
      const char* kind = node.kind < 4 ? kinds[node.kind] : "TABLEFN";
      return std::string(kind) + "(" + NameOf(model, node.xTable) + "," + NameOf(model, node.yTable) + ")";
    }
    case OpNull: return "NULL";
    case OpStop: return "STOP";
    case OpClearScreen: return "CLEARSCREEN";
  }
  // An op without a case above still gets its line, with its bare number.
  return "OPCODE" + std::to_string(node.op);
}

std::string DumpPostfix(const CompiledModel& model, const StatementNode* first) {
  std::string text;
  std::vector<const StatementNode*> seen;
  for (const StatementNode* node = first; node; node = node->next) {
    // A chain that leads back to a node already printed would never end, so it is closed with
    // "..." instead. Addresses are compared, so two equal nodes at different places both print.
    if (std::find(seen.begin(), seen.end(), node) != seen.end()) {
      text += " ...";
      break;
    }
    seen.push_back(node);
    if (!text.empty()) text += ' ';
    text += DumpNode(model, *node);
  }
  return text;
}

std::string DumpChain(const CompiledModel& model, const StatementNode* first) {
  std::map<const StatementNode*, int> number;
  std::vector<const StatementNode*> order;
  // The main line first, then each branch in the order it was met.
  std::deque<const StatementNode*> starts{first};
  while (!starts.empty()) {
    const StatementNode* node = starts.front();
    starts.pop_front();
    // Numbering is finished before printing starts, because alt and next may point at lines
    // further down. A walk stops at a node that already has a number, so loops and joined branches
    // are listed once. If an IF has X as next and W as alt, and both lead to Z, the numbers are IF
    // 0, X 1, Z 2, W 3: the IF prints alt=3 and W prints next=2.
    for (; node && !number.count(node); node = node->next) {
      number[node] = static_cast<int>(order.size());
      order.push_back(node);
      if (node->alt) starts.push_back(node->alt);
    }
  }
  std::string text;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const StatementNode* node = order[i];
    text += std::to_string(i) + " " + DumpNode(model, *node);
    if (node->alt) text += " alt=" + std::to_string(number[node->alt]);
    if (!node->next) text += " end";
    else if (number[node->next] != static_cast<int>(i) + 1) text += " next=" + std::to_string(number[node->next]);
    text += '\n';
  }
  return text;
}

std::string DumpModel(const CompiledModel& model) {
  const ModelRoots& roots = model.roots;
  std::string text =
      "VAERDIER:\n" + DumpChain(model, roots.ValuesProgram) + "MODEL:\n" + DumpChain(model, roots.ModelProgram);
  for (int event = 1; event <= 9; ++event)
    if (roots.EventChains[static_cast<std::size_t>(event)])
      text += "H" + std::to_string(event) + ":\n" + DumpChain(model, roots.EventChains[static_cast<std::size_t>(event)]);
  // DumpChain does not follow a call's target, so the function bodies are printed here, under
  // their own headings.
  for (int i = 1; i <= model.functions.count; ++i) {
    const FunctionEntry& f = model.functions.entries[static_cast<std::size_t>(i)];
    text += "FUNC " + f.name + "(" + std::to_string(f.paramCount) + "):\n" + DumpChain(model, f.entry);
  }
  if (roots.SweepLoop) text += "SWEEP: " + DumpNode(model, *roots.SweepLoop) + "\n";
  return text;
}

}  // namespace vimra::lang
