// What the benchmarks share of their models: a text as the editor holds it,
// and the oscillator that the engine benchmark and its browser twin
// (oscillator_pace) both time, so that their figures can stand side by side.
#pragma once

#include <string>
#include <string_view>

namespace vimra::bench {

// Lines ending in LF as a model text: CR LF line ends and the end mark.
inline std::string AsText(std::string_view lines) {
  std::string text;
  for (char c : lines) {
    if (c == '\n') text += "\r\n";
    else text += c;
  }
  return text + "\r\n\x1a";
}

// A damped mass on a spring, RK4, with its acceleration named too.
inline constexpr std::string_view OscillatorValues =
    "M := 0.5\nK := 20\nB := 0.4\nX := 0.1\nV := 0\nT := 0\nDT := 0.001";
inline constexpr std::string_view OscillatorModel =
    "A := -(K * X + B * V) / M\nX, V := RK4(V, -(K * X + B * V) / M, T)\nT := T + DT";

}  // namespace vimra::bench
