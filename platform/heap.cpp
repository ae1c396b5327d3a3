/*
 * A bump allocator over one lazily created byte array: allocation moves a top offset forward, and
 * release moves it back to an offset noted earlier. All functions share that single arena and do
 * no locking. Marks are bare offsets, so they must be released newest first and mean nothing after
 * HeapInit.
 */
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

struct Arena {
  std::unique_ptr<std::byte[]> memory;
  std::size_t capacity = 0;
  std::size_t top = 0;
};

Arena& TheArena() {
  static Arena arena = [] {
    Arena a;
    a.capacity = DefaultHeapCapacity;
    a.memory.reset(new std::byte[a.capacity]);
    VIMRA_POISON(a.memory.get(), a.capacity);
    return a;
  }();
  return arena;
}

HeapErrorHook errorHook = nullptr;

// With an alignment of 16, a request of 20 becomes (20 + 15) / 16 * 16 = 32.
std::size_t RoundUp(std::size_t n) { return (n + Alignment - 1) / Alignment * Alignment; }

}  // namespace

void HeapInit(std::size_t capacity) {
  Arena& arena = TheArena();
  // Unpoisoned first, because this memory goes back to the allocator in the next line.
  VIMRA_UNPOISON(arena.memory.get(), arena.capacity);
  arena.memory.reset(new std::byte[capacity]);
  arena.capacity = capacity;
  arena.top = 0;
  VIMRA_POISON(arena.memory.get(), arena.capacity);
}

void SetHeapErrorHook(HeapErrorHook hook) { errorHook = hook; }

void* HeapAlloc(std::size_t size) {
  Arena& arena = TheArena();
  const std::size_t needed = RoundUp(size == 0 ? 1 : size) + RedZone;
  // The first test catches sizes so large that RoundUp wrapped to a small number. The subtraction
  // cannot wrap, since top never exceeds capacity.
  if (size > arena.capacity || needed > arena.capacity - arena.top) {
    if (errorHook) errorHook();
    return nullptr;
  }
  std::byte* block = arena.memory.get() + arena.top;
  arena.top += needed;
  VIMRA_UNPOISON(block, size);
  // Cleared each time, as a released block still holds its old contents.
  std::memset(block, 0, size);
  return block;
}

HeapMark HeapGetMark() { return HeapMark{TheArena().top}; }

void HeapRelease(HeapMark mark) {
  Arena& arena = TheArena();
  // A mark at or above the top frees nothing and must not raise it.
  if (mark.top >= arena.top) return;
  VIMRA_POISON(arena.memory.get() + mark.top, arena.top - mark.top);
  arena.top = mark.top;
}

std::size_t HeapUsed() { return TheArena().top; }

std::size_t HeapMaxAvail() {
  const Arena& arena = TheArena();
  const std::size_t free = arena.capacity - arena.top;
  // Rounded down because HeapAlloc rounds up: with 40 bytes free, alignment 16 and no red zone, 32
  // fits but 33 would need 48.
  return free > RedZone ? (free - RedZone) / Alignment * Alignment : 0;
}

}  // namespace vimra::platform
