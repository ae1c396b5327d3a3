// The statement compiler and the compile driver: both texts of a model into
// the roots of a compiled model, with one error list per text.
#pragma once

#include <string_view>

#include "lang/lexer.h"

namespace vimra::lang {

// Once at program start: forgets the heap mark and makes the first
// integration cell, which lives below every compilation.
void InitCompiler();

// Compiles VÆRDIER, then MODEL. Each list ends in one unfilled record, so a
// text compiled without errors has a list of exactly one record. The model
// is usable when the memory flag is up and both lists are empty; with the
// memory flag down the lists must not be read (they may be nullptr).
void CompileTexts(std::string_view valuesText, std::string_view modelText, CompileError*& valuesErrors,
                  CompileError*& modelErrors);

// True when the list holds no error.
inline bool NoErrors(const CompileError* list) { return list && !list->next; }

}  // namespace vimra::lang
