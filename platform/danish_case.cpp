/*
 * Upper-cases a copy byte by byte, so its length stays.
 */
#include "platform/danish_case.h"

namespace vimra::platform {

std::string UpCaseDanish(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpCaseDanish(c);
  return out;
}

}  // namespace vimra::platform
