// The built-in functions, INTERPOLATE, FIT and COEFF.
#pragma once

#include <cstdint>

#include "lang/nodes.h"

namespace vimra::engine {

// A one-argument function (56..71 but SIZE; RANDOM takes none): pops its
// argument and pushes the result, or reports a run-time code and pushes
// nothing.
void ApplyFunction(std::uint8_t code, bool checking);

// An INTERPOLATE, FIT or COEFF node (opcode 16): pops its numeric arguments
// and pushes its result(s).
void ApplyTableFunction(lang::StatementNode& node, bool checking);

}  // namespace vimra::engine
