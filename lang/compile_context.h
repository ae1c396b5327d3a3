// The state of compiling one text, passed to every compiler routine.
#pragma once

#include <cstdint>
#include <string_view>

#include "lang/lexer.h"

namespace vimra::lang {

struct StatementNode;
struct DerivativeEntry;
struct CompiledModel;

// Why the rest of a text was abandoned.
enum CompileAbortCode : std::uint8_t {
  NoAbort = 0,
  NamesFull = 1,
  OutOfMemory = 2,
  NestedTooDeep = 3,
};

// Thrown to leave the text being compiled; caught by its statement loop and
// never seen outside the compiler.
struct CompileAbort {
  CompileAbortCode code;
};

struct CompileContext {
  CompiledModel* model = nullptr;  // the model the text is compiled into
  ScanState scan;
  bool isValuesText = false;
  // A text beside an already compiled model (its animation) reads the
  // model's names and never adds one: a name the model lacks is an error.
  bool namesFixed = false;
  StatementNode* tail = nullptr;
  CompileError* currentError = nullptr;
  DerivativeEntry* currentDerivative = nullptr;

  // The function being compiled.
  std::uint16_t paramCount = 0;
  bool returnSeen = false;
  bool inFunction = false;

  // The statement being compiled.
  bool integrationAllowed = false;
  bool inForAssignment = false;

  // Expressions and statements inside each other, bounded so that no text
  // can exhaust the machine stack.
  int nesting = 0;
};

inline constexpr int MaxNesting = 100;

// Counts one level of nesting for as long as it lives.
class NestingGuard {
 public:
  explicit NestingGuard(CompileContext& ctx) : ctx_(ctx) {
    if (++ctx_.nesting > MaxNesting) {
      --ctx_.nesting;
      throw CompileAbort{NestedTooDeep};
    }
  }
  ~NestingGuard() { --ctx_.nesting; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

 private:
  CompileContext& ctx_;
};

}  // namespace vimra::lang
