// A failed memory request in the arena never stops the program: it lowers a
// flag that the caller tests. One anywhere else ends it in order.
#pragma once

#include <cstdint>

namespace vimra::screen {

// 1 until a memory request fails, then 0 until HeapOk is asked.
extern std::uint8_t MemoryFlag;

void InstallHeapErrorHandler();

// The memory flag, which is set to 1 again.
bool HeapOk();

// A failed request outside the arena (anywhere std::bad_alloc would come
// from) ends the program through ending, which must not return. A reserve
// kept here is given back first, so that the ending has memory to work
// with; should the ending itself run out, the message goes to standard
// error and the program ends with code 1.
void InstallOutOfMemoryEnd(void (*ending)());

}  // namespace vimra::screen
