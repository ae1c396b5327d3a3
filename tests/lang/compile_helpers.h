// Small helpers for compiling texts in tests.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lang/compile_context.h"
#include "lang/compiled_model.h"
#include "lang/dump.h"
#include "lang/names.h"
#include "lang/nodes.h"
#include "lang/statements.h"
#include "platform/codepage.h"
#include "platform/heap.h"

namespace vimra::lang::testing {

// A text as the workbench hands it over: written here in UTF-8 with \n
// between lines, there in cp865 with CR LF, then the closing CR LF and end mark.
inline std::string Text(std::string_view lines) {
  std::string text;
  for (char c : platform::Utf8ToCp865(lines)) {
    if (c == '\n') text += "\r\n";
    else text += c;
  }
  return text + "\r\n\x1a";
}

inline std::vector<std::string> Messages(const CompileError* list) {
  std::vector<std::string> out;
  for (const CompileError* e = list; e && e->next; e = e->next)
    out.push_back(std::to_string(e->line) + ":" + std::to_string(e->column) + " " + platform::Cp865ToUtf8(e->message.View()));
  return out;
}

// The model the compiler's tests compile into; one for the whole program,
// as one model in a program compiles again and again.
inline CompiledModel& Model() {
  static std::unique_ptr<CompiledModel> model = std::make_unique<CompiledModel>();
  return *model;
}

inline std::uint8_t FindName(std::string_view name) { return lang::FindName(Model().names, name); }
inline std::uint8_t KindOf(std::uint8_t number) { return lang::KindOf(Model().names, number); }

struct Compiled {
  std::vector<std::string> valuesErrors;
  std::vector<std::string> modelErrors;
};

inline Compiled Compile(std::string_view values, std::string_view model) {
  static std::string valuesText, modelText;  // compiled tables point into them
  valuesText = Text(values);
  modelText = Text(model);
  const CompileErrors errors = CompileTexts(Model(), valuesText, modelText);
  return Compiled{Messages(errors.values), Messages(errors.model)};
}

// The MODEL text alone; its errors.
inline std::vector<std::string> ModelErrors(std::string_view model) { return Compile("", model).modelErrors; }

}  // namespace vimra::lang::testing
