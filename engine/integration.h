// The integration methods as their steps go, described once, and the
// INTEGRATE node's step by the interpreter. The flat code (flat_code.cpp)
// makes its instructions from the same description, so both tiers make the
// same operations in the same order.
#pragma once

#include <array>
#include <cstdint>

#include "lang/integration_method.h"
#include "lang/nodes.h"
#include "platform/real6.h"

namespace vimra::engine {

struct ModelRun;

// Where the independent variable stands while a stage's rates are made.
enum class StageTime : std::uint8_t { Start, Middle, End };

// The increments of a step: K1..K3 in each variable's work cell beside its
// start value Y0, and the weighted sum, which goes into K1.
enum Increment : std::uint8_t { NoIncrement = 0, K1 = 1, K2 = 2, K3 = 3, WeightedSum = 4 };

// One stage: the values move to Y0 + the increment from (or half of it),
// the independent variable to its place, and every rate times the step
// length makes the increment into.
struct MethodStage {
  Increment from;
  bool half;
  StageTime time;
  Increment into;
};

// A method: its stages in order, and for a weighted sum the divisors of
// K1, K2, K3 and the last rate's increment. The step ends with every value
// at Y0 + K1. The checking evaluator sums the weighted increments from the
// last one down, the last made as rate * (h / divisor); the plain one from
// the first one up, the last made as (rate * h) / divisor.
struct MethodDescription {
  std::array<MethodStage, 4> stages;
  int stageCount;
  std::array<platform::Real6, 4> divisors;
};

inline constexpr platform::Real6 Two = platform::Real6::Exact(2);
inline constexpr platform::Real6 Three = platform::Real6::Exact(3);
inline constexpr platform::Real6 Six = platform::Real6::Exact(6);

inline constexpr std::array<MethodDescription, 3> MethodDescriptions{{
    // EULER: Y0 + h f(t0, Y0).
    {{{{NoIncrement, false, StageTime::Start, K1}}}, 1, {}},
    // RK2: the rate at the midpoint, its increment in K1.
    {{{{NoIncrement, false, StageTime::Start, K1}, {K1, true, StageTime::Middle, K1}}}, 2, {}},
    // RK4: two midpoints and the end, then K1/6 + K2/3 + K3/3 + K4/6.
    {{{{NoIncrement, false, StageTime::Start, K1},
       {K1, true, StageTime::Middle, K2},
       {K2, true, StageTime::Middle, K3},
       {K3, false, StageTime::End, WeightedSum}}},
     4,
     {Six, Three, Three, Six}},
}};

constexpr const MethodDescription& DescriptionOf(lang::IntegrationMethod method) {
  return MethodDescriptions[static_cast<std::size_t>(method)];
}

// The method an integration node steps with: the run's override, else the
// node's keyword, else (INTEGRATE) the method of the flags.
lang::IntegrationMethod MethodOf(const ModelRun& run, const lang::StatementNode& node, std::uint8_t flags);

void Integrate(ModelRun& run, lang::StatementNode& node, int frameBase, bool checking);

}  // namespace vimra::engine
