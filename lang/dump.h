// A readable print of compiled node chains, for tests and for looking at
// what the compiler made of a text.
#pragma once

#include <string>

#include "lang/nodes.h"

namespace vimra::lang {

struct CompiledModel;

// One node as text: "X", "2", "+", "SIN", "IF", "FOR I", ...
std::string DumpNode(const CompiledModel& model, const StatementNode& node);

// The nodes along next, separated by blanks: "A B 2 * +".
std::string DumpPostfix(const CompiledModel& model, const StatementNode* first);

// Every node reachable through next and alt, one numbered line each. A line
// says where the chain goes on when it is not the line below:
//   "3 IF alt=5", "7 X next=2", "9 STOP end".
std::string DumpChain(const CompiledModel& model, const StatementNode* first);

// The whole compiled model: VÆRDIER, MODEL, events, functions, sweep loop.
std::string DumpModel(const CompiledModel& model);

}  // namespace vimra::lang
