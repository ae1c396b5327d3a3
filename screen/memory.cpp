#include "screen/memory.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace vimra::screen {

namespace {

// Enough for keeping a model and saying goodbye; large enough to be its own
// mapping, which goes back to the system when freed.
constexpr std::size_t ReserveSize = std::size_t{4} << 20;
// Per process, as the allocator's new-handler that uses them.
void* reserve = nullptr;
void (*outOfMemoryEnding)() = nullptr;

void OnFailedAllocation() {
  if (!reserve || !outOfMemoryEnding) {
    std::fputs("For lidt lager.\n", stderr);
    std::_Exit(1);
  }
  std::free(reserve);
  reserve = nullptr;
  outOfMemoryEnding();
  std::_Exit(1);
}

}  // namespace

void InstallOutOfMemoryEnd(void (*ending)()) {
  if (!reserve) reserve = std::malloc(ReserveSize);
  outOfMemoryEnding = ending;
  std::set_new_handler(OnFailedAllocation);
}

}  // namespace vimra::screen
