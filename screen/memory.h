// A failed memory request never stops the program: it lowers a flag that
// the caller tests.
#pragma once

#include <cstdint>

namespace vimra::screen {

// 1 until a memory request fails, then 0 until HeapOk is asked.
extern std::uint8_t MemoryFlag;

void InstallHeapErrorHandler();

// The memory flag, which is set to 1 again.
bool HeapOk();

}  // namespace vimra::screen
