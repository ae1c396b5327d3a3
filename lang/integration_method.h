// The integration methods, encoded once: as the flags of a run hold them
// (bits 4-5), as the keywords name them, as the settings file and STATUS
// write them. The engine describes how each one steps (engine/integration.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "lang/lexer.h"

namespace vimra::lang {

enum class IntegrationMethod : std::uint8_t { Euler, Rk2, Rk4 };

// The method as the flags byte holds it.
enum IntegrationMethodBits : std::uint8_t {
  MethodEuler = 0,
  MethodRk2 = 16,
  MethodRk4 = 32,
};
inline constexpr std::uint8_t MethodFlagBits = 0x30;

struct MethodEntry {
  IntegrationMethod method;
  std::uint8_t flags;
  std::uint8_t keyword;     // its token: EULER(...), INTEGRATE := RK2
  std::string_view name;    // in the settings file
  std::string_view shown;   // on STATUS
};

inline constexpr std::array<MethodEntry, 3> Methods{{
    {IntegrationMethod::Euler, MethodEuler, TokEuler, "EULER", "Euler"},
    {IntegrationMethod::Rk2, MethodRk2, TokRk2, "RK2", "RK2"},
    {IntegrationMethod::Rk4, MethodRk4, TokRk4, "RK4", "RK4"},
}};

constexpr const MethodEntry& EntryOf(IntegrationMethod method) { return Methods[static_cast<std::size_t>(method)]; }

// Bits 4-5 of the flags; both bits set integrate by RK4, as the last entry.
constexpr IntegrationMethod MethodOfFlags(std::uint8_t flags) {
  for (const MethodEntry& entry : Methods)
    if ((flags & MethodFlagBits) == entry.flags) return entry.method;
  return IntegrationMethod::Rk4;
}

// EULER, RK2 or RK4 as a keyword; nullopt for any other token (INTEGRATE,
// which takes the run's method).
constexpr std::optional<IntegrationMethod> MethodOfKeyword(std::uint8_t token) {
  for (const MethodEntry& entry : Methods)
    if (token == entry.keyword) return entry.method;
  return std::nullopt;
}

}  // namespace vimra::lang
