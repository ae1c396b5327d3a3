// The window back end of a program that never opens one: it draws headless
// only, and starts without loading any window library.
#include "graphics/display/backend.h"

namespace vimra::platform::display::internal {

bool StartWindow(std::string& error) {
  error = "this program draws headless only";
  return false;
}

void StopWindow() {}

}  // namespace vimra::platform::display::internal
