// Compiling and running small models in engine tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "../lang/compile_helpers.h"
#include "engine/faults.h"
#include "engine/interpreter.h"
#include "engine/step_driver.h"
#include "lang/names.h"
#include "settings/settings_file.h"

namespace vimra::engine::testing {

// Compiles both texts as the workbench does; a compile error fails the test.
inline void Load(std::string_view values, std::string_view model) {
  static std::string valuesText, modelText;  // the compiled model points into them
  static bool started = [] {
    screen::InstallHeapErrorHandler();
    lang::InitCompiler();
    InstallFaultTrap();
    return true;
  }();
  (void)started;
  valuesText = lang::testing::Text(values);
  modelText = lang::testing::Text(model);
  const lang::CompileErrors errors = Compile(valuesText, modelText);
  const auto v = lang::testing::Messages(errors.values);
  const auto m = lang::testing::Messages(errors.model);
  ASSERT_TRUE(v.empty() && m.empty()) << (v.empty() ? m[0] : v[0]);
}

inline double Value(const char* name) { return CurrentState.values[lang::FindName(name)].ToDouble(); }

// The run-time code in an error word (code x 256).
inline int Code(ErrorCode err) { return err >> 8; }

struct Evaluation {
  double value = 0;
  int code = 0;
};

// Y := expression in VÆRDIER, with the chosen evaluator.
inline Evaluation Evaluate(std::string_view expression, bool checking, std::string_view before = "") {
  settings::ExtendedChecking = checking;
  Load(std::string(before) + "\nY := " + std::string(expression), "");
  ErrorCode err = 0;
  Step(true, err);
  settings::ExtendedChecking = true;
  return Evaluation{Value("Y"), Code(err)};
}

}  // namespace vimra::engine::testing
