/*
 * Upper-cases a whole text byte by byte, keeping its length.
 */
#include "screen/danish_case.h"

namespace vimra::screen {

std::string UpCaseDanish(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpCaseDanish(c);
  return out;
}

}  // namespace vimra::screen
