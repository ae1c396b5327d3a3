// The expression compiler: recursive descent, one routine per precedence
// level, appending postfix nodes to the chain being built.
#pragma once

#include "lang/compile_context.h"

namespace vimra::lang {

// Parses one expression at the current token; afterwards the current token
// is the first one after it.
void ParseExpression(CompileContext& ctx);

// A table name with or without an index. As a value it is emitted (an
// element with an index, the table's value slot without); as an assignment
// target (asValue false) only the index is compiled and the "[" is required.
void ParseElementReference(CompileContext& ctx, bool asValue);

}  // namespace vimra::lang
