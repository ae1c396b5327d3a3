// Arbitrary bytes as both texts of a model. The first two bytes say where
// the VÆRDIER text ends; neither text need have an end mark.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lang/statements.h"
#include "screen/memory.h"

namespace {

using namespace vimra;

void CheckList(const lang::CompileError* list) {
  if (!list) std::abort();
  int records = 0;
  for (const lang::CompileError* e = list; e; e = e->next) {
    if (e->message.length > lang::MessageLength) std::abort();
    if (++records > 100000) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = [] {
    screen::InstallHeapErrorHandler();
    lang::InitCompiler();
    return true;
  }();
  (void)started;
  std::size_t split = size;
  if (size >= 2) {
    split = (static_cast<std::size_t>(data[0]) << 8 | data[1]) % (size - 1);
    data += 2;
    size -= 2;
    if (split > size) split = size;
  }
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  lang::CompileError* valuesErrors = nullptr;
  lang::CompileError* modelErrors = nullptr;
  lang::CompileTexts(bytes.substr(0, split), bytes.substr(split), valuesErrors, modelErrors);
  if (!screen::HeapOk()) std::abort();  // the heap is far larger than any text needs
  CheckList(valuesErrors);
  CheckList(modelErrors);
  return 0;
}
