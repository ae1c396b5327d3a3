#include "platform/heap.h"

#include <cstring>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#define VIMRA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VIMRA_ASAN 1
#endif
#endif

#ifdef VIMRA_ASAN
#include <sanitizer/asan_interface.h>
#define VIMRA_POISON(addr, size) ASAN_POISON_MEMORY_REGION(addr, size)
#define VIMRA_UNPOISON(addr, size) ASAN_UNPOISON_MEMORY_REGION(addr, size)
#else
#define VIMRA_POISON(addr, size) ((void)(addr), (void)(size))
#define VIMRA_UNPOISON(addr, size) ((void)(addr), (void)(size))
#endif

namespace vimra::platform {

namespace {

constexpr std::size_t Alignment = alignof(std::max_align_t);
#ifdef VIMRA_ASAN
// A poisoned gap behind every block, so that a record read past its end is
// caught by the sanitizer although the arena is one allocation.
constexpr std::size_t RedZone = Alignment;
#else
constexpr std::size_t RedZone = 0;
#endif

// With an alignment of 16, a request of 20 becomes (20 + 15) / 16 * 16 = 32.
std::size_t RoundUp(std::size_t n) { return (n + Alignment - 1) / Alignment * Alignment; }

}  // namespace

Arena::Arena(std::size_t size) : capacity(size) {}

namespace {

// The block is taken at the first request, not when the arena is made: an
// arena may be made before the program has said how it ends when memory
// runs out.
void Reserve(Arena& arena) {
  arena.memory.reset(new std::byte[arena.capacity]);
  VIMRA_POISON(arena.memory.get(), arena.capacity);
}

}  // namespace

// The sanitizer's marks outlive the block: a later allocation in its place
// must not find it poisoned.
Arena::~Arena() {
  if (memory) VIMRA_UNPOISON(memory.get(), capacity);
}

Arena::Arena(Arena&& other) noexcept
    : memory(std::move(other.memory)), capacity(other.capacity), top(other.top), memoryFlag(other.memoryFlag) {
  other.capacity = 0;
  other.top = 0;
}

Arena& Arena::operator=(Arena&& other) noexcept {
  if (this == &other) return *this;
  if (memory) VIMRA_UNPOISON(memory.get(), capacity);
  memory = std::move(other.memory);
  capacity = other.capacity;
  top = other.top;
  memoryFlag = other.memoryFlag;
  other.capacity = 0;
  other.top = 0;
  return *this;
}

void* HeapAlloc(Arena& arena, std::size_t size) {
  if (!arena.memory && arena.capacity > 0) Reserve(arena);
  const std::size_t needed = RoundUp(size == 0 ? 1 : size) + RedZone;
  if (size > arena.capacity || needed > arena.capacity - arena.top) {
    arena.memoryFlag = 0;
    return nullptr;
  }
  std::byte* block = arena.memory.get() + arena.top;
  arena.top += needed;
  VIMRA_UNPOISON(block, size);
  std::memset(block, 0, size);
  return block;
}

HeapMark HeapGetMark(const Arena& arena) { return HeapMark{arena.top}; }

void HeapRelease(Arena& arena, HeapMark mark) {
  if (mark.top >= arena.top) return;
  VIMRA_POISON(arena.memory.get() + mark.top, arena.top - mark.top);
  arena.top = mark.top;
}

std::size_t HeapUsed(const Arena& arena) { return arena.top; }

std::size_t HeapMaxAvail(const Arena& arena) {
  const std::size_t free = arena.capacity - arena.top;
  return free > RedZone ? (free - RedZone) / Alignment * Alignment : 0;
}

bool HeapOk(Arena& arena) {
  const bool ok = arena.memoryFlag != 0;
  arena.memoryFlag = 1;
  return ok;
}

}  // namespace vimra::platform
