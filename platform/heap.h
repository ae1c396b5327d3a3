// The heap: an arena with mark and release.
//
// Everything a compilation builds lives in its model's arena and goes in one
// piece when the next compilation releases the arena back to its mark. A
// request that does not fit gives nullptr and lowers the arena's memory
// flag; nothing ends the program. Blocks are never freed one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

namespace vimra::platform {

inline constexpr std::size_t DefaultHeapCapacity = std::size_t{16} << 20;

struct Arena {
  explicit Arena(std::size_t capacity = DefaultHeapCapacity);
  ~Arena();
  Arena(Arena&& other) noexcept;
  Arena& operator=(Arena&& other) noexcept;

  std::unique_ptr<std::byte[]> memory;
  std::size_t capacity = 0;
  std::size_t top = 0;
  // 1 until a request fails, then 0 until HeapOk is asked.
  std::uint8_t memoryFlag = 1;
};

// size bytes, zeroed and aligned for any record; nullptr (and the memory
// flag down) when they do not fit.
void* HeapAlloc(Arena& arena, std::size_t size);

struct HeapMark {
  std::size_t top = 0;
};
HeapMark HeapGetMark(const Arena& arena);
// Frees every block allocated since the mark was taken.
void HeapRelease(Arena& arena, HeapMark mark);

std::size_t HeapUsed(const Arena& arena);
// The largest request that would still succeed.
std::size_t HeapMaxAvail(const Arena& arena);

// The memory flag, which is set to 1 again.
bool HeapOk(Arena& arena);

// A zero-initialised record on the heap, or nullptr.
template <class T>
T* HeapNew(Arena& arena) {
  static_assert(std::is_trivially_destructible_v<T>, "heap records are released, never destroyed");
  void* block = HeapAlloc(arena, sizeof(T));
  return block ? new (block) T{} : nullptr;
}

}  // namespace vimra::platform
