// The built-in functions, INTERPOLATE, FIT and COEFF.
#pragma once

#include <cstdint>

#include "lang/nodes.h"
#include "platform/real6.h"

namespace vimra::engine {

struct ModelRun;

// A one-argument function (56..71 but SIZE; RANDOM takes none): pops its
// argument and pushes the result, or reports a run-time code and pushes
// nothing.
void ApplyFunction(ModelRun& run, std::uint8_t code, bool checking);
// The same on x, RANDOM aside: false when it reported a run-time code.
bool FunctionValue(ModelRun& run, std::uint8_t code, platform::Real6 x, bool checking, platform::Real6& result);

// An INTERPOLATE, FIT or COEFF node (opcode 16): pops its numeric arguments
// and pushes its result(s).
void ApplyTableFunction(ModelRun& run, lang::StatementNode& node, bool checking);

}  // namespace vimra::engine
