// The INTEGRATE node: one step of EULER, RK2 or RK4 for all its variables
// together.
#pragma once

#include "lang/nodes.h"

namespace vimra::engine {

struct ModelRun;

void Integrate(ModelRun& run, lang::StatementNode& node, int frameBase, bool checking);

}  // namespace vimra::engine
