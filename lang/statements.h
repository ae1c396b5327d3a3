// The statement compiler and the compile driver: both texts of a model into
// the roots of a compiled model, with one error list per text.
#pragma once

#include <string_view>

#include "lang/lexer.h"

namespace vimra::lang {

// The error lists of a compilation, one per text. Each list ends in one
// unfilled record, so a text compiled without errors has a list of exactly
// one record. The model is usable when its arena's memory flag is up and
// both lists are empty; with the memory flag down the lists must not be read
// (they may be nullptr). They live in the arena until the next compilation.
struct CompileErrors {
  CompileError* values = nullptr;
  CompileError* model = nullptr;
};
struct CompiledModel;

// Compiles VÆRDIER, then MODEL, into the model, releasing its arena to the
// mark of its previous compilation first. Whatever runs the model compiles
// through its model run (engine/model_run.h), which also resets the run;
// this alone serves the compiler's own tests.
CompileErrors CompileTexts(CompiledModel& model, std::string_view valuesText, std::string_view modelText);

// True when the list holds no error.
inline bool NoErrors(const CompileError* list) { return list && !list->next; }
inline bool NoErrors(const CompileErrors& errors) { return NoErrors(errors.values) && NoErrors(errors.model); }

}  // namespace vimra::lang
