/*
 * Tests an arena's marks, zeroing and refusals; each test builds its own arenas, so no blocks or
 * flags carry over between them.
 */
#include "platform/heap.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vimra::platform {
namespace {

TEST(Heap, ReleaseGoesBackToTheMark) {
  Arena arena(4096);
  void* first = HeapAlloc(arena, 10);
  const HeapMark mark = HeapGetMark(arena);
  const std::size_t used = HeapUsed(arena);
  void* second = HeapAlloc(arena, 100);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  HeapRelease(arena, mark);
  EXPECT_EQ(HeapUsed(arena), used);
  // The same address again shows that the release moved the allocation point, not just the count.
  EXPECT_EQ(HeapAlloc(arena, 100), second);
}

TEST(Heap, BlocksAreZeroedAndAligned) {
  Arena arena(4096);
  auto* block = static_cast<unsigned char*>(HeapAlloc(arena, 64));
  for (int i = 0; i < 64; ++i) block[i] = 0xAB;
  // The dirtied bytes are given back, so the zeroes below must come from clearing at allocation.
  HeapRelease(arena, HeapMark{0});
  auto* again = static_cast<unsigned char*>(HeapAlloc(arena, 64));
  for (int i = 0; i < 64; ++i) EXPECT_EQ(again[i], 0);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(HeapAlloc(arena, 3)) % alignof(std::max_align_t), 0u);
}

// The memory flag stays down from the refused request until it is asked.
TEST(Heap, ARequestThatDoesNotFitGivesNilAndLowersTheFlagUntilAsked) {
  Arena arena(4096);
  const std::size_t room = HeapMaxAvail(arena);
  EXPECT_TRUE(HeapOk(arena));
  EXPECT_EQ(HeapAlloc(arena, room + 1), nullptr);
  // The refusal took no space: all the room still fits, and this success leaves the flag down.
  EXPECT_NE(HeapAlloc(arena, room), nullptr);
  EXPECT_FALSE(HeapOk(arena));
  EXPECT_TRUE(HeapOk(arena));
  EXPECT_EQ(HeapMaxAvail(arena), 0u);
  EXPECT_EQ(HeapAlloc(arena, 1), nullptr);
  // Added to a used count, this size would wrap round to a small number; it must still be refused.
  EXPECT_EQ(HeapAlloc(arena, static_cast<std::size_t>(-1)), nullptr);
  EXPECT_FALSE(HeapOk(arena));
}

TEST(Heap, TwoArenasAreIndependent) {
  Arena full(64);
  Arena other(4096);
  ASSERT_EQ(HeapAlloc(full, 128), nullptr);
  EXPECT_NE(HeapAlloc(other, 128), nullptr);
  // The refusal in full lowers only its own flag.
  EXPECT_TRUE(HeapOk(other));
  EXPECT_FALSE(HeapOk(full));
}

}  // namespace
}  // namespace vimra::platform
