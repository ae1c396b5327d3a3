/*
 * Turns a run-time code into the Danish text shown to the user: fixed messages come from a switch,
 * and the overflow codes 10 to 20 share one sentence whose operation name is cut from two packed
 * strings.
 */
#include "engine/faults.h"

#include <string_view>

namespace vimra::engine {

namespace {

// Three letters per code from 10 on, in the order of RunTimeCode: 12 starts at 3 * (12 - 10) = 6,
// giving FAK.
constexpr std::string_view OverflowNames3 = "TANEXPFAKMODDIV";
// One character per code from 15 on: 18 takes index 3, the star.
constexpr std::string_view OverflowNames1 = "-+/*^?";

}  // namespace

RunTimeText RunTimeMessage(std::uint8_t n) {
  switch (n) {
    case 1: return {" Fejl ved skrivning af tabel-fil.", ""};
    case 4: return {" Skridtl\x91ngde i FOR-l\x9bkke = 0.", ""};
    case 5: return {" Division med 0.", ""};
    case 6: return {" Eksponenten til negative tal skal v\x91re heltallig.", ""};
    case 7: return {" Ikke FAK til negative tal.", ""};
    case 8: return {" Ikke LOG/LN til negative tal.", ""};
    case 9: return {" Ikke SQR til negative tal.", ""};
    case 32: return {" Fejl under interpolering.", ""};
    case 33: return {" Fejl under fitning.", ""};
    case 34: return {" Opslag udenfor koefficient-tabel.", ""};
    case 35: return {" Ulovlig interpolations-orden.", ""};
    case 36: return {" Ulovlig fitnings-orden.", ""};
    case 37: return {" Tabel for lille til interpolation.", ""};
    case 38: return {" Tabel for lille til fitning.", ""};
    case 39: return {" Konverteringsfejl (operator).", " Kontakt programm\x9bren."};
    case 40: return {" Konverteringsfejl (funktion).", " Kontakt programm\x9bren."};
    // Runs that would have ended the program now end with a message.
    case 42: return {" Operand-stak for lille.", ""};
    case 43: return {" For mange funktionskald inden i hinanden.", ""};
    case 44: return {" Et skridt bliver aldrig f\x91rdigt (uendelig l\x9bkke?).", ""};
    default: break;
  }
  // The literal is split because b is a hex digit and would otherwise be read as part of the \x9b
  // escape.
  if (n >= 10 && n <= 14)
    return {" Overl\x9b" "b i beregningerne (" + std::string(OverflowNames3.substr(3 * (n - 10), 3)) + ").", ""};
  if (n >= 15 && n <= 20)
    return {" Overl\x9b" "b i beregningerne (" + std::string(1, OverflowNames1[n - 15]) + ").", ""};
  // Reached by any code without a text above, such as 0 or IllegalOpcode (41).
  return {" Illegal beregningsfejl. Kontakt programm\x9bren.", ""};
}

}  // namespace vimra::engine
