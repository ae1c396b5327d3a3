// The heap: one arena with mark and release.
//
// Everything a compilation builds lives here and goes in one piece when the
// next compilation releases the arena back to its mark. A request that does
// not fit gives nullptr and calls the installed failed-request hook; nothing
// ends the program. Blocks are never freed one by one.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>

namespace vimra::platform {

inline constexpr std::size_t DefaultHeapCapacity = std::size_t{16} << 20;

using HeapErrorHook = void (*)();

// (Re)creates the arena with the given capacity in bytes; everything on the
// old one is gone. The arena starts empty with the default capacity.
void HeapInit(std::size_t capacity = DefaultHeapCapacity);
void SetHeapErrorHook(HeapErrorHook hook);

// size bytes, aligned for any record; nullptr (and the hook) when they do not fit.
void* HeapAlloc(std::size_t size);

struct HeapMark {
  std::size_t top = 0;
};
HeapMark HeapGetMark();
// Frees every block allocated since the mark was taken.
void HeapRelease(HeapMark mark);

std::size_t HeapUsed();
// The largest request that would still succeed.
std::size_t HeapMaxAvail();

// A zero-initialised record on the heap, or nullptr.
template <class T>
T* HeapNew() {
  static_assert(std::is_trivially_destructible_v<T>, "heap records are released, never destroyed");
  void* block = HeapAlloc(sizeof(T));
  return block ? new (block) T{} : nullptr;
}

}  // namespace vimra::platform
