#include "screen/memory.h"

#include "platform/heap.h"

namespace vimra::screen {

std::uint8_t MemoryFlag = 1;

namespace {
void OnFailedRequest() { MemoryFlag = 0; }
}  // namespace

void InstallHeapErrorHandler() {
  MemoryFlag = 1;
  platform::SetHeapErrorHook(OnFailedRequest);
}

bool HeapOk() {
  const bool ok = MemoryFlag != 0;
  MemoryFlag = 1;
  return ok;
}

}  // namespace vimra::screen
