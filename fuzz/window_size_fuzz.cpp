// The remembered window size: any bytes as the file's text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "graphics/display/window_size.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vimra::platform::display;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto parsed = ParseWindowSize(text)) {
    // A size read back is one the program would write, and reads the same.
    if (ParseWindowSize(WindowSizeText(*parsed)) != parsed) __builtin_trap();
  }
  return 0;
}
