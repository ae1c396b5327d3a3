// Run-time codes and the arithmetic fault trap.
//
// A failing operation writes its run-time code into the error word of the
// step (see interpreter.h); the run stops after the node and the word then
// holds code x 256. The plain evaluator relies on the faults the 6-byte real
// records instead of ending the program.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/real6.h"

namespace vimra::engine {

enum RunTimeCode : std::uint8_t {
  TableFileWriteError = 1,
  ForStepZero = 4,
  DivisionByZero = 5,
  NegativeBaseFraction = 6,  // negative base, exponent not whole
  FakOfNegative = 7,
  LogOfNonPositive = 8,
  SqrOfNegative = 9,
  TanOverflow = 10,
  ExpOverflow = 11,
  FakOverflow = 12,
  ModOverflow = 13,
  DivOverflow = 14,
  MinusOverflow = 15,
  PlusOverflow = 16,
  SlashOverflow = 17,
  StarOverflow = 18,
  PowerOverflow = 19,
  OtherOverflow = 20,
  InterpolationFailed = 32,
  FitFailed = 33,
  CoefficientOutsideTable = 34,
  IllegalInterpolationOrder = 35,
  IllegalFitOrder = 36,
  TableTooSmallToInterpolate = 37,
  TableTooSmallToFit = 38,
  IllegalOpcode = 41,
  // A pupil's deeply nested expression or a function calling itself must end
  // the run, not the program.
  OperandStackFull = 42,
  CallsTooDeep = 43,
  EndlessStep = 44,  // one step ran beyond the node budget
};

// The kind of the last arithmetic fault (0 none): the 6-byte real's record.
inline std::uint8_t& FaultCode = platform::RealFaultCode;

// Fault kind -> run-time code.
inline constexpr std::array<std::uint8_t, 6> FaultMap{0, LogOfNonPositive, SqrOfNegative, DivisionByZero,
                                                      OtherOverflow, ExpOverflow};

// The text of a run-time code as the user reads it: one or two lines, each
// with its leading blank; the second is empty for one-line messages.
struct RunTimeText {
  std::string first;
  std::string second;
};
RunTimeText RunTimeMessage(std::uint8_t code);

}  // namespace vimra::engine
