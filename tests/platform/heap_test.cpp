/*
 * Exercises a heap that hands out blocks in order and takes them back by returning to an earlier
 * mark, which frees whatever was allocated since. Heap and error hook are global state, so the
 * fixture starts each test with a 4096-byte heap, a zeroed counter and a counting hook, and undoes
 * both afterwards.
 */
#include "platform/heap.h"

#include <gtest/gtest.h>

namespace vimra::platform {
namespace {

int failedRequests = 0;
void CountFailure() { ++failedRequests; }

class Heap : public ::testing::Test {
 protected:
  void SetUp() override {
    HeapInit(4096);
    failedRequests = 0;
    SetHeapErrorHook(CountFailure);
  }
  void TearDown() override {
    SetHeapErrorHook(nullptr);
    HeapInit();
  }
};

TEST_F(Heap, ReleaseGoesBackToTheMark) {
  void* first = HeapAlloc(10);
  const HeapMark mark = HeapGetMark();
  const std::size_t used = HeapUsed();
  void* second = HeapAlloc(100);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  HeapRelease(mark);
  EXPECT_EQ(HeapUsed(), used);
  EXPECT_EQ(HeapAlloc(100), second);
}

TEST_F(Heap, BlocksAreZeroedAndAligned) {
  auto* block = static_cast<unsigned char*>(HeapAlloc(64));
  // Dirties the block, so zeros read after the release must come from the second allocation.
  for (int i = 0; i < 64; ++i) block[i] = 0xAB;
  HeapRelease(HeapMark{0});
  auto* again = static_cast<unsigned char*>(HeapAlloc(64));
  for (int i = 0; i < 64; ++i) EXPECT_EQ(again[i], 0);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(HeapAlloc(3)) % alignof(std::max_align_t), 0u);
}

TEST_F(Heap, ARequestThatDoesNotFitGivesNilAndCallsTheHook) {
  const std::size_t room = HeapMaxAvail();
  EXPECT_EQ(HeapAlloc(room + 1), nullptr);
  EXPECT_EQ(failedRequests, 1);
  EXPECT_NE(HeapAlloc(room), nullptr);
  EXPECT_EQ(HeapMaxAvail(), 0u);
  EXPECT_EQ(HeapAlloc(1), nullptr);
  // Rounding up the largest size_t would wrap around to a small size; the request must still be
  // refused.
  EXPECT_EQ(HeapAlloc(static_cast<std::size_t>(-1)), nullptr);
  EXPECT_EQ(failedRequests, 3);
}

}  // namespace
}  // namespace vimra::platform
