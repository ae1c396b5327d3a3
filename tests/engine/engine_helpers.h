// Compiling and running small models in engine tests: each Load makes a
// fresh model run, as an embedding program would.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "../lang/compile_helpers.h"
#include "engine/faults.h"
#include "engine/interpreter.h"
#include "engine/model_run.h"
#include "engine/step_driver.h"
#include "lang/names.h"

namespace vimra::engine::testing {

// The options the next Load gives its run; a test that changes them puts
// them back.
inline lang::Options Defaults;

inline std::unique_ptr<ModelRun>& LastRun() {
  static std::unique_ptr<ModelRun> run = std::make_unique<ModelRun>();
  return run;
}

// The run of the last Load.
inline ModelRun& TheRun() { return *LastRun(); }

// A fresh run in place of the last one.
inline void Renew() { LastRun() = std::make_unique<ModelRun>(); }

// Compiles both texts into a fresh run; a compile error fails the test.
inline void Load(std::string_view values, std::string_view model) {
  static std::string valuesText, modelText;  // the compiled model points into them
  Renew();
  TheRun().model.options = Defaults;
  valuesText = lang::testing::Text(values);
  modelText = lang::testing::Text(model);
  const lang::CompileErrors errors = Compile(TheRun(), valuesText, modelText);
  const auto v = lang::testing::Messages(errors.values);
  const auto m = lang::testing::Messages(errors.model);
  ASSERT_TRUE(v.empty() && m.empty()) << (v.empty() ? m[0] : v[0]);
}

inline double Value(const char* name) { return TheRun().current.values[FindVariable(TheRun(), name)].ToDouble(); }

// The run-time code in an error word (code x 256).
inline int Code(ErrorCode err) { return err >> 8; }

struct Evaluation {
  double value = 0;
  int code = 0;
};

// Y := expression in VÆRDIER, with the chosen evaluator.
inline Evaluation Evaluate(std::string_view expression, bool checking, std::string_view before = "") {
  Defaults.extendedChecking = checking;
  Load(std::string(before) + "\nY := " + std::string(expression), "");
  Defaults.extendedChecking = true;
  ErrorCode err = 0;
  Step(TheRun(), true, err);
  return Evaluation{Value("Y"), Code(err)};
}

}  // namespace vimra::engine::testing
