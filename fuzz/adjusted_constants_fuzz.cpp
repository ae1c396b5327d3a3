// The adjust panel's constants beside a model (NAME.jus): any bytes as the
// file's text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "workbench/adjusted_constants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vimra::workbench;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto names = ParseAdjustedConstants(text);
  if (names.size() > MostAdjustedConstants) __builtin_trap();
  // What is read is what the program would write, and reads the same.
  if (ParseAdjustedConstants(AdjustedConstantsText(names)) != names) __builtin_trap();
  return 0;
}
